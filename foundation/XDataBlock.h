#pragma once

#include <cstddef>

// An owned byte buffer whose allocation is a multiple of a block size; binary field values
// (photos) travel in it. Growth is geometric, so filling it in chunks stays linear.
// Failures throw XException(code 0) with the allocation messages.
class XDataBlock
{
public:
    // A block size of 0 counts as 1.
    explicit XDataBlock(std::size_t blockSize = 1) noexcept;
    // A copy of length bytes.
    XDataBlock(const void* bytes, std::size_t length, std::size_t blockSize);
    // A copy, with the other's block size.
    XDataBlock(const XDataBlock& other);
    XDataBlock(XDataBlock&& other) noexcept;
    // Empty when the other is empty; otherwise Allocate and a copy of its bytes (the block size stays).
    XDataBlock& operator=(const XDataBlock& other);
    XDataBlock& operator=(XDataBlock&& other) noexcept;
    ~XDataBlock();

    // Discards the content and makes room for length bytes (nothing for 0).
    void Allocate(std::size_t length);
    // Keeps the content up to length; grows when needed and gives memory back once a whole block
    // or more would stay unused after a shrink.
    void SetLength(std::size_t length);
    // Releases the bytes; the block becomes empty.
    void Clear() noexcept;

    unsigned char* Data() noexcept { return m_data; }
    const unsigned char* Data() const noexcept { return m_data; }
    std::size_t Length() const noexcept { return m_length; }
    bool IsEmpty() const noexcept { return m_length == 0; }
    std::size_t BlockSize() const noexcept { return m_blockSize; }
    std::size_t Allocated() const noexcept { return m_allocated; }

private:
    std::size_t RoundUp(std::size_t length) const;
    void Reallocate(std::size_t allocated);

    unsigned char* m_data = nullptr;
    std::size_t m_length = 0;
    std::size_t m_blockSize;
    std::size_t m_allocated = 0;
};
