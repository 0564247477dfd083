/*
 * Tests XVector, a growable array of pointers to items it does not own, unless DeleteAll is
 * called. Built with a compare function, it keeps items sorted as Add inserts them. Equal items
 * stay in the order they were added, Search finds them by binary search, and Find and AddUnique
 * use the same order. Built without one, it keeps index order, and Find compares addresses. The
 * remaining tests cover index edits, FindMatch, the iterator, Clear versus DeleteAll, and moves.
 */
#include "foundation/XVector.h"

#include "foundation/XString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

// Count returns an 8-byte type, so counts are not limited to 32 bits.
static_assert(sizeof(decltype(XVector<int>().Count())) == 8);

namespace
{

struct Record
{
    int key;
    int tag;
};

int CompareKeys(const Record* a, const Record* b)
{
    // Yields -1, 0 or 1 without subtracting the keys, so extreme values cannot overflow.
    return (a->key > b->key) - (a->key < b->key);
}

std::vector<int> Tags(const XVector<Record>& vector)
{
    std::vector<int> tags;
    for (Record* record : vector)
        tags.push_back(record->tag);
    return tags;
}

// Counts destructions through a virtual destructor, as the items of DeleteAll are deleted.
struct Counted
{
    explicit Counted(int* deaths) : m_deaths(deaths) {}
    virtual ~Counted() { ++*m_deaths; }
    int* m_deaths;
};

struct CountedChild : Counted
{
    using Counted::Counted;
    ~CountedChild() override { ++*m_deaths; }
};

} // namespace

TEST(XVector, sortedAdd_placesEqualItemsInTheOrderAdded)
{
    // With keys 2, 1, 2 the expected tags 2, 1, 3 show the second key-2 item placed after the
    // first.
    Record b{2, 1}, a{1, 2}, b2{2, 3};
    XVector<Record> vector(5, CompareKeys);
    vector.Add(&b);
    vector.Add(&a);
    vector.Add(&b2);
    EXPECT_EQ(Tags(vector), (std::vector<int>{2, 1, 3}));
}

TEST(XVector, sortedAdd_givesTheOrderOfAStableSort)
{
    std::mt19937 random(7);
    std::vector<Record> records(3000);
    for (int i = 0; i < static_cast<int>(records.size()); ++i)
        records[static_cast<std::size_t>(i)] = Record{static_cast<int>(random() % 200), i};

    XVector<Record> vector(1, CompareKeys);
    for (Record& record : records)
        vector.Add(&record);

    // std::stable_sort over the same records gives the reference order, which sorted Add must
    // reproduce exactly.
    std::vector<Record> expected = records;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Record& x, const Record& y) { return x.key < y.key; });
    std::vector<int> expectedTags;
    for (const Record& record : expected)
        expectedTags.push_back(record.tag);
    EXPECT_EQ(Tags(vector), expectedTags);

    for (const Record& record : records)
    {
        // Tag -1 matches no record, so a hit can only come from comparing keys.
        const Record key{record.key, -1};
        Record* found = vector.Search(&key);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->key, record.key);
    }
}

TEST(XVector, sortedStrings_useSignedByteOrderAndAreAllFoundAgain)
{
    const char* texts[] = {"b", "\xE9t\xE9", "B", "a", "", "abc", "abc\xE9", "\x80", "zz", "Z", "ab"};
    std::vector<XString> strings(std::begin(texts), std::end(texts));
    XVector<XString> vector(2, XString::SortCompare);
    for (XString& s : strings)
        vector.Add(&s);

    // Bytes compare as signed values, so bytes of 0x80 and above sort before the empty string, and
    // "abc\xE9" before "abc". Upper case comes before lower case.
    const std::vector<std::string> expected = {"\x80", "\xE9t\xE9", "",    "B", "Z", "a",
                                               "ab",   "abc\xE9",   "abc", "b", "zz"};
    std::vector<std::string> actual;
    for (XString* s : vector)
        actual.emplace_back(s->CStr());
    EXPECT_EQ(actual, expected);

    for (const XString& s : strings)
    {
        const XString key(s);
        std::size_t index = 99;
        // The index reported by Search gives the same pointer back through At.
        ASSERT_EQ(vector.Search(&key, &index), &s) << s.CStr();
        EXPECT_EQ(vector.At(index), &s);
    }
}

TEST(XVector, search_reportsTheLastProbe)
{
    Record items[] = {{10, 0}, {20, 1}, {30, 2}};
    XVector<Record> vector(1, CompareKeys);
    for (Record& item : items)
        vector.Add(&item);

    struct Row
    {
        int key;
        bool found;
        std::size_t index;
    };
    // On a miss the index is the last position the binary search probed. For 15, it probes 20 at
    // index 1, then 10 at index 0, and stops at 0. An empty vector reports 0.
    const Row rows[] = {{10, true, 0},  {20, true, 1},  {30, true, 2}, {5, false, 0},
                        {25, false, 2}, {35, false, 2}, {15, false, 0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.key);
        const Record key{row.key, -1};
        std::size_t index = 99;
        Record* found = vector.Search(&key, &index);
        EXPECT_EQ(found != nullptr, row.found);
        EXPECT_EQ(index, row.index);
    }

    XVector<Record> empty(1, CompareKeys);
    std::size_t index = 99;
    const Record key{1, 0};
    EXPECT_EQ(empty.Search(&key, &index), nullptr);
    EXPECT_EQ(index, 0u);
}

TEST(XVector, find_usesTheOrderWhenSortedAndTheAddressOtherwise)
{
    Record a{1, 0}, b{2, 1}, twin{2, 9};
    XVector<Record> sorted(1, CompareKeys);
    sorted.Add(&b);
    sorted.Add(&a);
    std::size_t index = 99;
    // A sorted vector finds twin by key, which gives b's index 1. The unsorted one compares
    // addresses, so twin is missed and index is set to the count, 2.
    EXPECT_TRUE(sorted.Find(&twin, &index));
    EXPECT_EQ(index, 1u);

    XVector<Record> unsorted(1);
    unsorted.Add(&b);
    unsorted.Add(&a);
    EXPECT_EQ(Tags(unsorted), (std::vector<int>{1, 0}));
    EXPECT_FALSE(unsorted.Find(&twin, &index));
    EXPECT_EQ(index, 2u);
    EXPECT_TRUE(unsorted.Find(&a, &index));
    EXPECT_EQ(index, 1u);

    XVector<Record> empty;
    EXPECT_FALSE(empty.Find(&a, &index));
    EXPECT_EQ(index, 0u);
}

TEST(XVector, addUnique_returnsTheItemAlreadyPresent)
{
    Record first{5, 0}, twin{5, 1}, other{6, 2};
    XVector<Record> vector(1, CompareKeys);
    // A second item with an equal key is not added; the one already present is returned and the
    // count stays at 2.
    EXPECT_EQ(vector.AddUnique(&first), &first);
    EXPECT_EQ(vector.AddUnique(&twin), &first);
    EXPECT_EQ(vector.AddUnique(&other), &other);
    EXPECT_EQ(vector.Count(), 2u);
}

TEST(XVector, insertAndRemove_keepTheOtherItemsInOrder)
{
    Record r[5] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}};
    XVector<Record> vector(0);
    // A grow step of 0 is stored as 1.
    EXPECT_EQ(vector.GrowStep(), 1u);
    vector.Append(&r[1]);
    vector.InsertAt(0, &r[0]);
    // An index past the end appends. RemoveAt with an out-of-range index is ignored.
    vector.InsertAt(99, &r[3]);
    vector.InsertAt(2, &r[2]);
    EXPECT_EQ(Tags(vector), (std::vector<int>{0, 1, 2, 3}));

    vector.RemoveAt(1);
    EXPECT_EQ(Tags(vector), (std::vector<int>{0, 2, 3}));
    vector.RemoveAt(99);
    EXPECT_EQ(vector.Count(), 3u);
    EXPECT_TRUE(vector.Remove(&r[3]));
    EXPECT_FALSE(vector.Remove(&r[4]));
    EXPECT_EQ(Tags(vector), (std::vector<int>{0, 2}));
}

TEST(XVector, manyAddsAndRemoves_keepEveryItem)
{
    std::vector<Record> records(5000);
    XVector<Record> vector(3);
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        records[i].tag = static_cast<int>(i);
        vector.Append(&records[i]);
    }
    ASSERT_EQ(vector.Count(), records.size());
    EXPECT_GE(vector.Capacity(), vector.Count());
    // Repeatedly removing index 0 shifts the rest down, so the last record appended is the one
    // left.
    while (vector.Count() > 1)
        vector.RemoveAt(0);
    EXPECT_EQ(vector.At(0), &records.back());
    EXPECT_GE(vector.Capacity(), 1u);
}

TEST(XVector, findMatch_skipsTheExcludedItem)
{
    Record r[3] = {{7, 0}, {8, 1}, {7, 2}};
    XVector<Record> vector(4);
    for (Record& record : r)
        vector.Append(&record);
    // FindMatch takes a match as a return of 0. The fourth argument is an item to skip, so the
    // search resumes past r[0] and finds r[2].
    const auto sameKey = [](const Record* item, int key) { return item->key == key ? 0 : 1; };

    std::size_t index = 99;
    EXPECT_EQ(vector.FindMatch(7, sameKey, &index), &r[0]);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(vector.FindMatch(7, sameKey, &index, &r[0]), &r[2]);
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(vector.FindMatch(9, sameKey), nullptr);
}

TEST(XVector, clearLeavesTheItemsAndDeleteAllDeletesThem)
{
    int deaths = 0;
    {
        Counted kept(&deaths);
        XVector<Counted> vector(2);
        vector.Append(&kept);
        // Clear drops the pointers and the storage, but deletes nothing: kept dies only at the end
        // of its scope.
        vector.Clear();
        EXPECT_EQ(vector.Count(), 0u);
        EXPECT_EQ(vector.Capacity(), 0u);
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);

    deaths = 0;
    XVector<Counted> vector(2);
    vector.Append(new Counted(&deaths));
    // DeleteAll deletes every non-null item, even those after a null, then frees the storage,
    // leaving Items null.
    vector.Append(new CountedChild(&deaths)); // deleted through the virtual destructor: 2 counts
    vector.Append(nullptr);
    vector.Append(new Counted(&deaths)); // past the null item, still deleted (nothing leaks)
    vector.DeleteAll();
    EXPECT_EQ(deaths, 4);
    EXPECT_EQ(vector.Count(), 0u);
    EXPECT_EQ(vector.Capacity(), 0u);
    EXPECT_EQ(vector.Items(), nullptr);
}

TEST(XVector, itemsArePointerSized)
{
    // Addresses above 4 GiB survive storage, lookup by address and removal (never dereferenced).
    auto* high = reinterpret_cast<Record*>(std::uintptr_t{0x7FFF'1234'5678'9AB0});
    auto* higher = reinterpret_cast<Record*>(std::uintptr_t{0x7FFF'1234'5678'9AC0});
    XVector<Record> vector(1);
    vector.Append(high);
    vector.Append(higher);
    EXPECT_EQ(vector.At(0), high);
    std::size_t index = 99;
    EXPECT_TRUE(vector.Find(higher, &index));
    EXPECT_EQ(index, 1u);
    EXPECT_TRUE(vector.Remove(high));
    EXPECT_EQ(vector.At(0), higher);
}

TEST(XVectorIterator, walksInIndexOrderThenGivesNull)
{
    Record r[3] = {{0, 0}, {0, 1}, {0, 2}};
    XVector<Record> vector(1);
    for (Record& record : r)
        vector.Append(&record);
    // Next walks in index order and keeps returning null once the end is reached, including on an
    // empty vector.
    XVectorIterator<Record> walk(vector);
    EXPECT_EQ(walk.Next(), &r[0]);
    EXPECT_EQ(walk.Next(), &r[1]);
    EXPECT_EQ(walk.Next(), &r[2]);
    EXPECT_EQ(walk.Next(), nullptr);
    EXPECT_EQ(walk.Next(), nullptr);

    XVector<Record> empty;
    XVectorIterator<Record> none(empty);
    EXPECT_EQ(none.Next(), nullptr);
}

TEST(XVector, moveTakesTheStorage)
{
    Record r{1, 1};
    XVector<Record> source(1, CompareKeys);
    source.Add(&r);
    // Moving takes the source's storage and leaves the source with a count of 0.
    XVector<Record> target(std::move(source));
    EXPECT_EQ(target.Count(), 1u);
    EXPECT_EQ(target.At(0), &r);
    EXPECT_EQ(source.Count(), 0u); // NOLINT(bugprone-use-after-move): a moved-from vector is empty
}
