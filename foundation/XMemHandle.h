#pragma once

#include <cstddef>

// A resizable, owned block of raw bytes: the storage of XVector. Move-only. Failures throw
// XException(code 0): "Failed to allocate memory." for a new block, "Failed to reallocate memory."
// when an existing one changes size.
class XMemHandle
{
public:
    XMemHandle() noexcept = default;
    // A block of size bytes; none for 0.
    explicit XMemHandle(std::size_t size);
    ~XMemHandle();
    XMemHandle(XMemHandle&& other) noexcept;
    XMemHandle& operator=(XMemHandle&& other) noexcept;
    XMemHandle(const XMemHandle&) = delete;
    XMemHandle& operator=(const XMemHandle&) = delete;

    // Allocates when there is no block, reallocates (keeping the bytes) for a size above 0, frees for 0.
    void Resize(std::size_t size);

    void* Data() const noexcept { return m_data; }
    std::size_t Size() const noexcept { return m_size; }

private:
    void* m_data = nullptr;
    std::size_t m_size = 0;
};
