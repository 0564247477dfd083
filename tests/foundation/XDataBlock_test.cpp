/*
 * Tests XDataBlock, a byte buffer whose allocation is a multiple of its block size. Copies,
 * assignments and moves must keep the bytes, SetLength grows or shrinks while keeping the content,
 * and Allocate rounds up.
 */
#include "foundation/XDataBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// Byte i is (i * 31 + 7) mod 256, giving 7, 38, 69 and so on, so a shifted or truncated copy would
// not compare equal.
std::vector<unsigned char> Pattern(std::size_t length)
{
    std::vector<unsigned char> bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(i * 31 + 7);
    return bytes;
}

std::vector<unsigned char> Content(const XDataBlock& block)
{
    return std::vector<unsigned char>(block.Data(), block.Data() + block.Length());
}

} // namespace

TEST(XDataBlock, copiesAndAssignmentsKeepTheBytes)
{
    // Lengths 0, 1, exactly one block of 50, and one MiB.
    for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{50}, std::size_t{1} << 20})
    {
        SCOPED_TRACE(length);
        const std::vector<unsigned char> bytes = Pattern(length);
        const XDataBlock original(bytes.data(), length, 50);
        EXPECT_EQ(original.Length(), length);
        EXPECT_EQ(Content(original), bytes);

        const XDataBlock copy(original);
        EXPECT_EQ(copy.BlockSize(), 50u);
        EXPECT_EQ(Content(copy), bytes);

        XDataBlock assigned(8);
        assigned.Allocate(7);
        assigned = original;
        EXPECT_EQ(Content(assigned), bytes);
        // Assignment keeps the target's own block size of 8, while copy construction took the
        // source's 50.
        EXPECT_EQ(assigned.BlockSize(), 8u);
        if (length == 0)
        {
            // Assigning an empty block drops the buffer, even though 7 bytes were allocated
            // before.
            EXPECT_EQ(assigned.Data(), nullptr);
        }

        XDataBlock moved(std::move(assigned));
        EXPECT_EQ(Content(moved), bytes);
    }
}

TEST(XDataBlock, setLengthKeepsTheContentWhileGrowingInChunks)
{
    // The way a photo arrives: chunk after chunk appended at the end.
    const std::vector<unsigned char> bytes = Pattern(300000);
    XDataBlock block(50);
    for (std::size_t at = 0; at < bytes.size(); at += 4096)
    {
        const std::size_t chunk = std::min<std::size_t>(4096, bytes.size() - at);
        block.SetLength(at + chunk);
        std::memcpy(block.Data() + at, bytes.data() + at, chunk);
        ASSERT_GE(block.Allocated(), block.Length());
        // For example, 4096 bytes need 4100, the next multiple of 50.
        ASSERT_EQ(block.Allocated() % 50, 0u);
    }
    EXPECT_EQ(Content(block), bytes);

    block.SetLength(10);
    EXPECT_EQ(Content(block), std::vector<unsigned char>(bytes.begin(), bytes.begin() + 10));
    block.SetLength(0);
    EXPECT_TRUE(block.IsEmpty());
}

TEST(XDataBlock, allocationIsRoundedToTheBlockSize)
{
    XDataBlock block(50);
    block.Allocate(120);
    EXPECT_EQ(block.Allocated(), 150u);
    // Shrinking the length to 40 also shrinks the allocation from 150 to one block of 50, so the
    // allocation follows the length down as well as up.
    block.SetLength(40);
    EXPECT_EQ(block.Allocated(), 50u);
    block.SetLength(45); // within the block: no reallocation
    EXPECT_EQ(block.Allocated(), 50u);
    block.Allocate(0);
    EXPECT_EQ(block.Allocated(), 0u);
    EXPECT_EQ(block.Data(), nullptr);

    EXPECT_EQ(XDataBlock(0).BlockSize(), 1u);
}
