#include "platform/ado/RowStore.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform::ado;

namespace
{

// Row r: a number, a text that is spilled every third row, a null with its status, a date.
Variant textOf(std::size_t row)
{
    return Variant::fromText(std::string(row % 3 == 0 ? 40 : 5, static_cast<char>('a' + row % 26)) +
                             std::to_string(row));
}

} // namespace

// Rows spread over several blocks, some values spilled: each row reads back whole, in any order.
TEST(RowStore, rowsReadBackInAnyOrderAcrossBlocksAndSpills)
{
    constexpr std::size_t kRows = 30000; // well over one block of packed rows
    RowStore store(4, 40);
    for (std::size_t row = 0; row < kRows; ++row)
    {
        store.add(Variant::fromI8(static_cast<std::int64_t>(row) - 5), adFieldOK);
        store.add(textOf(row), adFieldOK);
        // A status outside one byte as well (the provider's codes are small, but nothing says they must be).
        store.add(Variant::null(), row % 2 == 0 ? adFieldIsNull : row % 5 == 0 ? -1000 - static_cast<long>(row) : adFieldTruncated);
        store.add(Variant::fromDate({2014, 1 + static_cast<int>(row % 12), 1, 0, 0, 0, 0}), adFieldOK);
        EXPECT_EQ(store.rowCount(), row + 1);
    }
    for (std::size_t row : {kRows - 1, std::size_t{0}, std::size_t{7}, kRows / 2, kRows / 2, std::size_t{3},
                            std::size_t{25}})
    {
        EXPECT_EQ(store.cell(row, 0).value.signedValue(), static_cast<std::int64_t>(row) - 5);
        const Cell& text = store.cell(row, 1);
        EXPECT_EQ(text.size, textOf(row).text().size());
        EXPECT_EQ(text.spilled(), row % 3 == 0);
        EXPECT_EQ(text.spilled() ? store.load(text) : text.value, textOf(row));
        EXPECT_TRUE(store.cell(row, 2).value.isNull());
        EXPECT_EQ(store.cell(row, 2).status,
                  row % 2 == 0 ? adFieldIsNull : row % 5 == 0 ? -1000 - static_cast<long>(row) : adFieldTruncated);
        EXPECT_EQ(store.cell(row, 3).value.dateValue().month, 1 + static_cast<int>(row % 12));
    }
    store.clear();
    EXPECT_EQ(store.rowCount(), 0u);
    // Refilled one row at a time, as a forward-only cursor does: the new row, never the old one.
    for (std::size_t row = 0; row < 3; ++row)
    {
        store.clear();
        store.add(Variant::fromI4(static_cast<std::int32_t>(row)), adFieldOK);
        store.add(textOf(row + 1), adFieldOK);
        store.add(Variant(), adFieldOK);
        store.add(Variant::fromBool(true), adFieldOK);
        EXPECT_EQ(store.cell(0, 0).value.signedValue(), static_cast<std::int64_t>(row));
        const Cell& text = store.cell(0, 1);
        EXPECT_EQ(text.spilled() ? store.load(text) : text.value, textOf(row + 1));
    }
}
