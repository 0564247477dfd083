#pragma once

#include "foundation/XMemHandle.h"

#include <cstddef>
#include <iterator>

// The untyped core of XVector: a growable array of pointers with an optional order. Kept out of
// the template so that every item type shares one copy of the algorithms.
class XVectorBase
{
public:
    virtual ~XVectorBase() = default;
    XVectorBase(XVectorBase&& other) noexcept;
    XVectorBase& operator=(XVectorBase&& other) noexcept;
    XVectorBase(const XVectorBase&) = delete;
    XVectorBase& operator=(const XVectorBase&) = delete;

    std::size_t Count() const noexcept { return m_count; }
    bool IsEmpty() const noexcept { return m_count == 0; }
    std::size_t Capacity() const noexcept { return m_capacity; }
    std::size_t GrowStep() const noexcept { return m_growStep; }
    bool IsSorted() const noexcept { return m_compare != nullptr; }

    // Grows the capacity by at least the grow step, geometrically so that appends stay amortised
    // constant (the storage is created on first use).
    void Grow();
    // Moves the later items down; the storage shrinks once it is mostly unused. An index past the
    // end does nothing.
    void RemoveAt(std::size_t index);
    // Frees the storage; count and capacity become 0. The items are left alone.
    void Clear() noexcept;
    // The item array (null without storage) and, through count when given, the number of items.
    void* const* Items(std::size_t* count = nullptr) const noexcept;

protected:
    // Any function pointer type converts to this one and back; the thunk calls the real comparer.
    using GenericFunction = void (*)();
    using CompareThunk = int (*)(GenericFunction compare, const void* a, const void* b);

    XVectorBase(std::size_t growStep, GenericFunction compare, CompareThunk thunk) noexcept;

    void* ItemAt(std::size_t index) const noexcept { return Slots()[index]; }
    void* AppendItem(void* item);
    void* AddItem(void* item);
    void* InsertItemAt(std::size_t index, void* item);
    bool FindItem(const void* item, std::size_t* index) const;
    void* SearchItem(const void* key, std::size_t* index) const;
    void* AddUniqueItem(void* item);
    bool RemoveItem(const void* item);

private:
    void** Slots() const noexcept { return static_cast<void**>(m_items.Data()); }
    int CompareItems(const void* a, const void* b) const { return m_thunk(m_compare, a, b); }
    void SetCapacity(std::size_t capacity);
    std::size_t UpperBound(const void* item) const;

    XMemHandle m_items;
    std::size_t m_growStep;
    std::size_t m_capacity = 0;
    std::size_t m_count = 0;
    GenericFunction m_compare;
    CompareThunk m_thunk;
};

// A growable array of pointers to T, optionally kept sorted by a compare function (negative: the
// first sorts before the second). The vector owns its storage but not its items: destroying or
// clearing it leaves them alone; DeleteAll deletes them.
template <class T> class XVector : public XVectorBase
{
public:
    using CompareFunction = int (*)(const T* a, const T* b);

    // A grow step of 0 counts as 1. With compare, Add keeps the items sorted and Search bisects.
    explicit XVector(std::size_t growStep = 1, CompareFunction compare = nullptr) noexcept
        : XVectorBase(growStep, reinterpret_cast<GenericFunction>(compare), compare ? &Thunk : nullptr)
    {
    }

    // The item at index, unchecked.
    T* At(std::size_t index) const noexcept { return static_cast<T*>(ItemAt(index)); }
    T* operator[](std::size_t index) const noexcept { return At(index); }
    // Adds at the end, whatever the order. Returns the item.
    T* Append(T* item) { return static_cast<T*>(AppendItem(item)); }
    // Sorted vector: inserts after every item that compares lower or equal, so equal items keep
    // the order in which they were added. Unsorted: appends. Returns the item.
    T* Add(T* item) { return static_cast<T*>(AddItem(item)); }
    // Moves the items from index on up by one; an index at or past the count appends.
    T* InsertAt(std::size_t index, T* item) { return static_cast<T*>(InsertItemAt(index, item)); }
    // Find, then RemoveAt when found; returns whether an item was removed.
    bool Remove(const T* item) { return RemoveItem(item); }
    // Sorted: Search for an equal item. Unsorted: the first item with the same address; index is
    // then the count when absent.
    bool Find(const T* item, std::size_t* index = nullptr) const { return FindItem(item, index); }
    // Bisection: the equal item or null (so a null item is never found); index is the position
    // probed last (0 for an empty vector). Unsorted vectors search by address.
    T* Search(const T* key, std::size_t* index = nullptr) const
    {
        return static_cast<T*>(SearchItem(key, index));
    }
    // The equal item already present, else the item after Add.
    T* AddUnique(T* item) { return static_cast<T*>(AddUniqueItem(item)); }

    // The first item for which predicate(item, key) is 0 and that is not excluded; null when none.
    template <class Key, class Predicate>
    T* FindMatch(const Key& key, Predicate predicate, std::size_t* index = nullptr,
                 const T* excluded = nullptr) const
    {
        for (std::size_t i = 0; i < Count(); ++i)
        {
            T* item = At(i);
            if (item != excluded && predicate(item, key) == 0)
            {
                if (index)
                    *index = i;
                return item;
            }
        }
        return nullptr;
    }

    // Deletes every item in index order (skipping null items, which own nothing), then Clear.
    void DeleteAll()
    {
        for (std::size_t i = 0; i < Count(); ++i)
            delete At(i);
        Clear();
    }

    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = T*;

        Iterator() noexcept = default;
        explicit Iterator(void* const* slot) noexcept : m_slot(slot) {}
        T* operator*() const noexcept { return static_cast<T*>(*m_slot); }
        Iterator& operator++() noexcept
        {
            ++m_slot;
            return *this;
        }
        Iterator operator++(int) noexcept
        {
            Iterator previous = *this;
            ++m_slot;
            return previous;
        }
        bool operator==(const Iterator& other) const noexcept = default;

    private:
        void* const* m_slot = nullptr;
    };

    Iterator begin() const noexcept { return Iterator(Items()); }
    Iterator end() const noexcept { return Iterator(Items() + Count()); }

private:
    static int Thunk(GenericFunction compare, const void* a, const void* b)
    {
        return reinterpret_cast<CompareFunction>(compare)(static_cast<const T*>(a), static_cast<const T*>(b));
    }
};

// Walks a vector in index order from a snapshot of its item array and count; the vector must not
// change while the walk runs.
template <class T> class XVectorIterator
{
public:
    explicit XVectorIterator(const XVector<T>& vector) noexcept : m_items(vector.Items(&m_count)) {}

    // The next item; null after the last.
    T* Next() noexcept { return m_next < m_count ? static_cast<T*>(m_items[m_next++]) : nullptr; }

private:
    std::size_t m_count = 0;
    void* const* m_items;
    std::size_t m_next = 0;
};
