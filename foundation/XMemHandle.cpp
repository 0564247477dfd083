/*
 * Owns one malloc'd block and its size. Resize is the only path that allocates, and the destructor
 * and move assignment free the block.
 */
#include "foundation/XMemHandle.h"

#include "foundation/XException.h"

#include <cstdlib>
#include <utility>

XMemHandle::XMemHandle(std::size_t size)
{
    Resize(size);
}

XMemHandle::~XMemHandle()
{
    std::free(m_data);
}

XMemHandle::XMemHandle(XMemHandle&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

XMemHandle& XMemHandle::operator=(XMemHandle&& other) noexcept
{
    // A self-move would free the block it then takes.
    if (this != &other)
    {
        std::free(m_data);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

void XMemHandle::Resize(std::size_t size)
{
    if (size == 0)
    {
        // exchange nulls m_data before the free, so the handle never keeps a freed pointer and the
        // next Resize takes the malloc path.
        std::free(std::exchange(m_data, nullptr));
        m_size = 0;
        return;
    }
    const bool fresh = m_data == nullptr;
    // realloc leaves the old block intact on failure, so the handle stays valid.
    void* data = fresh ? std::malloc(size) : std::realloc(m_data, size);
    if (!data)
        throw XException(fresh ? XAllocateFailedMessage : XReallocateFailedMessage, 0);
    m_data = data;
    m_size = size;
}
