/*
 * Keeps its own position and size and reads and writes through platform::File at explicit offsets,
 * so the system's file position is never used. Writes smaller than the write buffer gather into
 * one contiguous run that starts at m_writeStart. Read, ReadBuffered, Seek and Close first hand
 * that run to the system through FlushPending. The optional read buffer caches one window of file
 * bytes from m_readStart to m_readEnd, and every write empties it. Each system error is stored in
 * m_lastError before it is thrown.
 */
#include "foundation/XFile.h"

#include "foundation/XException.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

XFile::~XFile()
{
    // FlushPending is noexcept and only stores its error, so the destructor never throws; only
    // Close makes a late write error visible.
    FlushPending();
    m_file.close();
}

void XFile::Open(const XFileSpec& spec, int mode, bool buffered)
{
    OpenFile(spec, mode, buffered, false);
}

void XFile::CreateNew(const XFileSpec& spec)
{
    OpenFile(spec, ModeWrite, false, true);
}

void XFile::OpenFile(const XFileSpec& spec, int mode, bool buffered, bool createNew)
{
    if (spec.IsFolder())
        XRaiseError(0, "Can't open non-file: %s", spec.GetPath());
    if (IsOpen())
        Close();
    m_spec = spec;
    m_readBuffer.reset();
    // Reopening must forget the previous file's cached window, or its offsets would serve bytes of
    // the old file.
    m_readStart = m_readEnd = -1;
    if (buffered)
    {
        m_readBuffer.reset(new (std::nothrow) char[ReadBufferSize]);
        if (!m_readBuffer)
            XRaiseError(0, "%s", XAllocateFailedMessage);
    }

    // A spec without a folder (a relative name) has nothing to create; the open then fails.
    const XFileSpec folder = spec.GetParent();
    if (!folder.IsEmpty() && !folder.Exists())
        folder.Create();

    const bool read = (mode & ModeRead) != 0;
    const bool write = (mode & ModeWrite) != 0;
    // The last argument is true only when mode is exactly ModeWrite; ModeWrite|ModeAppend and
    // ModeRead|ModeWrite pass false and keep existing content.
    const int error = createNew ? m_file.createNew(spec.Path().View())
                                : m_file.open(spec.Path().View(), read, write, mode == ModeWrite);
    if (error != 0)
    {
        m_lastError = error;
        m_readBuffer.reset();
        XRaiseError(0, "Could not open file ( %d ): %s", error, spec.GetPath());
    }
    m_mode = mode;
    m_size = 0;
    // Example: an append open of a 500-byte file gives m_size 500 and, with ModeWrite set,
    // m_position 500. ModeRead|ModeAppend without ModeWrite starts at 0, and a plain write open
    // keeps size 0.
    if (mode & (ModeRead | ModeAppend))
        m_file.size(m_size);
    m_position = write && (mode & ModeAppend) ? m_size : 0;
    m_pending = 0;
}

int XFile::FlushPending() noexcept
{
    if (m_pending == 0)
        return 0;
    const int error = m_file.writeAt(m_writeStart, m_writeBuffer.get(), m_pending);
    // Cleared even when the write fails, so the same bytes are never retried and the failure is
    // reported once.
    m_pending = 0;
    if (error != 0)
        m_lastError = error;
    return error;
}

void XFile::RaiseWriteError(int error)
{
    XRaiseError(error, "Error writing to file: %s", m_spec.GetPath());
}

void XFile::Close()
{
    if (!IsOpen())
        return;
    int error = FlushPending();
    const int closeError = m_file.close();
    // Some file systems report a failed delayed write only here.
    if (error == 0 && (m_mode & ModeWrite))
        error = closeError;
    // State is reset before throwing, so the object counts as closed even when Close raises.
    m_mode = 0;
    m_readBuffer.reset();
    m_writeBuffer.reset();
    m_readStart = m_readEnd = -1;
    if (error != 0)
    {
        m_lastError = error;
        RaiseWriteError(error);
    }
}

void XFile::Flush()
{
    if (const int error = FlushPending(); error != 0)
        RaiseWriteError(error);
}

void XFile::CheckOpen(const char* message) const
{
    if (!IsOpen())
        XRaiseError(EBADF, message, m_spec.GetPath());
}

void XFile::Read(void* buffer, std::size_t& count)
{
    CheckOpen("Error reading from file: %s");
    // Pending writes must reach the system first, because readAt sees only what the system holds;
    // without this, bytes just written could not be read back.
    Flush();
    std::size_t done = 0;
    if (const int error = m_file.readAt(m_position, buffer, count, done); error != 0)
    {
        m_lastError = error;
        count = 0;
        XRaiseError(error, "Error reading from file: %s", m_spec.GetPath());
    }
    m_position += static_cast<std::int64_t>(done);
    count = done;
}

void XFile::ReadBuffered(void* buffer, std::size_t& count)
{
    if (!m_readBuffer)
    {
        Read(buffer, count);
        return;
    }
    CheckOpen("Error reading from file: %s");
    Flush();
    char* out = static_cast<char*>(buffer);
    std::size_t delivered = 0;
    // Example: window 1000..2024, position 2000, count 50: 24 bytes come from buffer offset 1000,
    // leaving rest 26.
    if (m_position >= m_readStart && m_position < m_readEnd)
    {
        delivered = std::min(count, static_cast<std::size_t>(m_readEnd - m_position));
        std::memcpy(out, m_readBuffer.get() + (m_position - m_readStart), delivered);
        m_position += static_cast<std::int64_t>(delivered);
    }
    const std::size_t rest = count - delivered;
    if (rest > 0)
    {
        std::size_t got = 0;
        // A remainder that fits refills the window from the position, so the next small reads hit
        // the cache. A larger one goes straight into the caller's memory, and the old window stays
        // valid.
        const bool refill = rest <= ReadBufferSize;
        const int error = refill ? m_file.readAt(m_position, m_readBuffer.get(), ReadBufferSize, got)
                                 : m_file.readAt(m_position, out + delivered, rest, got);
        if (error != 0)
        {
            m_lastError = error;
            m_readStart = m_readEnd = -1;
            count = delivered;
            XRaiseError(error, "Error reading from file: %s", m_spec.GetPath());
        }
        if (refill)
        {
            m_readStart = m_position;
            m_readEnd = m_position + static_cast<std::int64_t>(got);
            // The window keeps everything read, but only rest bytes go to the caller; at end of
            // file got may be smaller.
            got = std::min(got, rest);
            std::memcpy(out + delivered, m_readBuffer.get(), got);
        }
        delivered += got;
        m_position += static_cast<std::int64_t>(got);
    }
    count = delivered;
}

void XFile::StepBack() noexcept
{
    if (m_position > 0)
        --m_position;
}

void XFile::WriteBytes(const void* bytes, std::size_t count)
{
    if (count == 0)
        return;
    if (!IsOpen() || (m_mode & ModeWrite) == 0)
        RaiseWriteError(EBADF);
    // Buffered bytes read earlier may be about to change.
    m_readStart = m_readEnd = -1;
    // The buffer holds one contiguous run. It is flushed when this write does not continue at the
    // run's end (StepBack moves the position without flushing) or would overflow it. Example: 60
    // KiB pending plus 8 KiB exceeds 64 KiB.
    if (m_pending > 0 && (m_writeStart + static_cast<std::int64_t>(m_pending) != m_position ||
                          m_pending + count > WriteBufferSize))
        Flush();
    // Writes of a full buffer or more bypass it; any pending run was flushed above, since pending
    // plus count then exceeds the buffer.
    if (count >= WriteBufferSize)
    {
        if (const int error = m_file.writeAt(m_position, bytes, count); error != 0)
        {
            m_lastError = error;
            RaiseWriteError(error);
        }
    }
    else
    {
        // Allocated on the first small write and kept until Close.
        if (!m_writeBuffer)
        {
            m_writeBuffer.reset(new (std::nothrow) char[WriteBufferSize]);
            if (!m_writeBuffer)
                XRaiseError(0, "%s", XAllocateFailedMessage);
        }
        if (m_pending == 0)
            m_writeStart = m_position;
        std::memcpy(m_writeBuffer.get() + m_pending, bytes, count);
        m_pending += count;
    }
    m_position += static_cast<std::int64_t>(count);
    // The tracked size is a high-water mark, so it grows before the bytes are flushed.
    m_size = std::max(m_size, m_position);
}

void XFile::Write(const char* text)
{
    if (text)
        WriteBytes(text, std::strlen(text));
}

std::int64_t XFile::Tell() const
{
    CheckOpen("Error getting file position: %s");
    return m_position;
}

void XFile::Seek(std::int64_t distance, SeekOrigin origin)
{
    CheckOpen("Error setting file position: %s");
    Flush();
    std::int64_t base = 0;
    if (origin == SeekOrigin::Current)
        base = m_position;
    else if (origin == SeekOrigin::End)
        base = static_cast<std::int64_t>(GetSize());
    // Example: End with distance -10 on a 100-byte file gives 90, and -200 throws EINVAL. A target
    // past the end is accepted.
    const std::int64_t target = base + distance;
    if (target < 0)
        XRaiseError(EINVAL, "Error setting file position: %s", m_spec.GetPath());
    m_position = target;
}

std::uint64_t XFile::GetSize() const noexcept
{
    if (!IsOpen())
        return 0;
    std::int64_t size = 0;
    if (m_file.size(size) != 0)
        return 0;
    // The larger of the system size and the tracked size, so bytes still pending are counted.
    return static_cast<std::uint64_t>(std::max(size, m_size));
}
