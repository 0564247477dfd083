/*
 * Keeps three rules for every block: m_length never exceeds m_allocated, m_allocated is 0 or a
 * whole number of blocks, and m_data is null exactly when nothing is allocated. Allocate throws
 * away the content and starts again, while SetLength keeps the bytes by using realloc. Both get
 * their sizes from RoundUp, whose overflow check throws before any memory is requested.
 */
#include "foundation/XDataBlock.h"

#include "foundation/XException.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

XDataBlock::XDataBlock(std::size_t blockSize) noexcept : m_blockSize(blockSize == 0 ? 1 : blockSize) {}

XDataBlock::XDataBlock(const void* bytes, std::size_t length, std::size_t blockSize) : XDataBlock(blockSize)
{
    // A null source gives an empty block whatever length says, and the copy runs only once
    // Allocate has made m_length non-zero.
    Allocate(bytes ? length : 0);
    if (m_length > 0)
        std::memcpy(m_data, bytes, length);
}

XDataBlock::XDataBlock(const XDataBlock& other) : XDataBlock(other.m_data, other.m_length, other.m_blockSize)
{
}

XDataBlock::XDataBlock(XDataBlock&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_length(std::exchange(other.m_length, 0)),
      m_blockSize(other.m_blockSize), m_allocated(std::exchange(other.m_allocated, 0))
{
}

XDataBlock& XDataBlock::operator=(const XDataBlock& other)
{
    if (this == &other)
        return *this;
    // An empty source frees this buffer rather than keeping it. Otherwise Allocate frees the
    // buffer first, so a throw leaves this block empty, and this block keeps its own block size.
    if (other.m_length == 0)
        Clear();
    else
    {
        Allocate(other.m_length);
        std::memcpy(m_data, other.m_data, other.m_length);
    }
    return *this;
}

XDataBlock& XDataBlock::operator=(XDataBlock&& other) noexcept
{
    if (this != &other)
    {
        // The moved-from block keeps its block size but owns nothing, so its own destructor frees
        // null.
        std::free(m_data);
        m_data = std::exchange(other.m_data, nullptr);
        m_length = std::exchange(other.m_length, 0);
        m_blockSize = other.m_blockSize;
        m_allocated = std::exchange(other.m_allocated, 0);
    }
    return *this;
}

XDataBlock::~XDataBlock()
{
    std::free(m_data);
}

std::size_t XDataBlock::RoundUp(std::size_t length) const
{
    // Ceiling division, then a check that the product fits. With a block size of 512, a length of
    // 1000 gives 1 + 1 = 2 blocks, which is 1024 bytes.
    const std::size_t blocks = length / m_blockSize + (length % m_blockSize != 0 ? 1 : 0);
    if (blocks > std::numeric_limits<std::size_t>::max() / m_blockSize)
        throw XException(XAllocateFailedMessage, 0);
    return blocks * m_blockSize;
}

void XDataBlock::Clear() noexcept
{
    std::free(std::exchange(m_data, nullptr));
    m_length = 0;
    m_allocated = 0;
}

void XDataBlock::Allocate(std::size_t length)
{
    Clear();
    if (length == 0)
        return;
    const std::size_t allocated = RoundUp(length);
    m_data = static_cast<unsigned char*>(std::malloc(allocated));
    // Clear has already run, so a failed malloc leaves the block empty rather than holding stale
    // bytes.
    if (!m_data)
        throw XException(XAllocateFailedMessage, 0);
    m_length = length;
    m_allocated = allocated;
}

void XDataBlock::Reallocate(std::size_t allocated)
{
    if (allocated == 0)
    {
        Clear();
        return;
    }
    // A failed realloc leaves the old buffer in place, so m_data, m_length and the bytes all
    // survive the throw.
    void* data = std::realloc(m_data, allocated);
    if (!data)
        throw XException(XReallocateFailedMessage, 0);
    m_data = static_cast<unsigned char*>(data);
    m_allocated = allocated;
}

void XDataBlock::SetLength(std::size_t length)
{
    // For example, with a block size of 512, 1024 bytes allocated and a new length of 1100, grown
    // is 1536. The larger of 1100 and 1536, rounded up, reallocates to 1536. A longer length that
    // still fits only moves m_length.
    if (length > m_allocated)
    {
        // At least half again the current allocation: appending chunk by chunk stays linear.
        const std::size_t grown = m_allocated + m_allocated / 2;
        Reallocate(RoundUp(length > grown ? length : grown));
    }
    else if (length < m_length && m_allocated - RoundUp(length) >= m_blockSize)
        Reallocate(RoundUp(length));
    m_length = length;
}
