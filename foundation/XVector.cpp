/*
 * Keeps untyped item pointers in slots of an XMemHandle buffer, with m_count never above
 * m_capacity. With a comparison function (called through the thunk) the items stay sorted: AddItem
 * inserts at the upper bound and SearchItem does a binary search. Without one the vector is an
 * unsorted list, searched linearly by pointer identity. Growth adds at least the grow step or half
 * the capacity, and RemoveAt shrinks again only when three quarters of the slots are unused.
 */
#include "foundation/XVector.h"

#include <algorithm>
#include <cstring>
#include <utility>

XVectorBase::XVectorBase(std::size_t growStep, GenericFunction compare, CompareThunk thunk) noexcept
    : m_growStep(growStep == 0 ? 1 : growStep), m_compare(compare), m_thunk(thunk)
{
}

XVectorBase::XVectorBase(XVectorBase&& other) noexcept
    : m_items(std::move(other.m_items)), m_growStep(other.m_growStep),
      m_capacity(std::exchange(other.m_capacity, 0)), m_count(std::exchange(other.m_count, 0)),
      m_compare(other.m_compare), m_thunk(other.m_thunk)
{
}

XVectorBase& XVectorBase::operator=(XVectorBase&& other) noexcept
{
    if (this != &other)
    {
        m_items = std::move(other.m_items);
        m_growStep = other.m_growStep;
        m_capacity = std::exchange(other.m_capacity, 0);
        m_count = std::exchange(other.m_count, 0);
        m_compare = other.m_compare;
        m_thunk = other.m_thunk;
    }
    return *this;
}

void XVectorBase::SetCapacity(std::size_t capacity)
{
    // The buffer holds capacity pointer slots, sized in bytes.
    m_items.Resize(capacity * sizeof(void*));
    m_capacity = capacity;
}

void XVectorBase::Grow()
{
    // Example with a step of 4: capacity 0, 4, 8, 12, 18, 27.
    SetCapacity(m_capacity + std::max(m_growStep, m_capacity / 2));
}

void XVectorBase::RemoveAt(std::size_t index)
{
    if (index >= m_count)
        return;
    void** slots = Slots();
    // Moves every later slot down by one.
    std::memmove(slots + index, slots + index + 1, (m_count - index - 1) * sizeof(void*));
    --m_count;
    // Halve only when three quarters are unused, so that alternating adds and removes never
    // reallocate each time.
    if (m_capacity > m_growStep && m_count <= m_capacity / 4)
        SetCapacity(std::max(m_capacity / 2, m_growStep));
}

void XVectorBase::Clear() noexcept
{
    m_items = XMemHandle();
    m_capacity = 0;
    m_count = 0;
}

void* const* XVectorBase::Items(std::size_t* count) const noexcept
{
    if (count)
        *count = m_count;
    return Slots();
}

void* XVectorBase::AppendItem(void* item)
{
    return InsertItemAt(m_count, item);
}

void* XVectorBase::InsertItemAt(std::size_t index, void* item)
{
    // Room is made before the index is clamped, so any index past the end appends.
    if (m_count == m_capacity)
        Grow();
    index = std::min(index, m_count);
    void** slots = Slots();
    std::memmove(slots + index + 1, slots + index, (m_count - index) * sizeof(void*));
    slots[index] = item;
    ++m_count;
    return item;
}

std::size_t XVectorBase::UpperBound(const void* item) const
{
    // The first position whose item sorts after the new one: the place after every equal item.
    std::size_t low = 0;
    std::size_t high = m_count;
    while (low < high)
    {
        // Written this way so that low + high cannot overflow.
        const std::size_t middle = low + (high - low) / 2;
        if (CompareItems(item, ItemAt(middle)) < 0)
            high = middle;
        else
            low = middle + 1;
    }
    // Example: items 1, 2, 2, 3 and a new 2 give 3, after both equal items.
    return low;
}

void* XVectorBase::AddItem(void* item)
{
    return InsertItemAt(m_compare ? UpperBound(item) : m_count, item);
}

bool XVectorBase::FindItem(const void* item, std::size_t* index) const
{
    if (m_compare)
        return SearchItem(item, index) != nullptr;
    const void* const* slots = Slots();
    const std::size_t found =
        m_count == 0 ? 0 : static_cast<std::size_t>(std::find(slots, slots + m_count, item) - slots);
    if (index)
        *index = found;
    return found < m_count;
}

void* XVectorBase::SearchItem(const void* key, std::size_t* index) const
{
    if (!m_compare)
    {
        std::size_t found = 0;
        const bool present = FindItem(key, &found);
        if (index)
            *index = found;
        return present ? ItemAt(found) : nullptr;
    }
    // Signed bounds: high starts at count - 1, which is -1 for an empty vector.
    std::ptrdiff_t low = 0;
    std::ptrdiff_t high = static_cast<std::ptrdiff_t>(m_count) - 1;
    std::ptrdiff_t probe = 0;
    void* found = nullptr;
    while (low <= high)
    {
        probe = low + (high - low) / 2;
        const int order = CompareItems(key, ItemAt(static_cast<std::size_t>(probe)));
        if (order < 0)
            high = probe - 1;
        else if (order > 0)
            low = probe + 1;
        else
        {
            found = ItemAt(static_cast<std::size_t>(probe));
            break;
        }
    }
    // index receives the last position probed, found or not; 0 for an empty vector.
    if (index)
        *index = static_cast<std::size_t>(probe);
    return found;
}

void* XVectorBase::AddUniqueItem(void* item)
{
    // An equal item already present is returned in place of the new one, which is not stored.
    if (void* present = SearchItem(item, nullptr))
        return present;
    return AddItem(item);
}

bool XVectorBase::RemoveItem(const void* item)
{
    std::size_t index = 0;
    if (!FindItem(item, &index))
        return false;
    // Only the one item found is removed; in a sorted vector that is any equal item the search
    // met.
    RemoveAt(index);
    return true;
}
