#pragma once

#include "foundation/XFileSpec.h"
#include "foundation/XString.h"
#include "platform/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Reads and writes one file. Opening creates the missing folders of the path, and an open that is not
// exactly Write (a read open too) creates a missing file empty. Writes are gathered in a buffer and go
// to the system in large pieces; a write error is thrown at the latest by Close, never lost. An
// optional 1024-byte read buffer serves byte-by-byte readers. Sizes and positions are 64-bit.
// Failures throw XException.
class XFile
{
public:
    // Mode bits.
    static constexpr int ModeRead = 1;
    static constexpr int ModeWrite = 2;
    static constexpr int ModeAppend = 4;

    enum class SeekOrigin
    {
        Begin,
        Current,
        End
    };

    static constexpr std::size_t ReadBufferSize = 1024;
    static constexpr std::size_t WriteBufferSize = 64 * 1024;

    XFile() = default;
    // Closes the file; a write error that only Close would report is dropped here.
    ~XFile();
    XFile(const XFile&) = delete;
    XFile& operator=(const XFile&) = delete;

    // ModeWrite alone creates the file anew (emptied when present); other modes open it or create it
    // when missing. ModeRead lets others read the file meanwhile, ModeWrite without ModeRead shares it
    // with nobody. ModeWrite with ModeAppend starts at the end. A folder spec throws "Can't open non-file:
    // %s", a failed open "Could not open file ( %d ): %s" with the system's error number.
    void Open(const XFileSpec& spec, int mode, bool buffered = false);
    // As Open with ModeWrite, for a file that must be new: anything at the name (a symbolic link too)
    // fails the open, with EEXIST as LastError. Never writes through a link.
    void CreateNew(const XFileSpec& spec);
    // Writes what is still buffered and closes; a failed write throws "Error writing to file: %s".
    void Close();
    bool IsOpen() const noexcept { return m_file.isOpen(); }

    // Up to count bytes from the position; count becomes the number read (fewer at the end of the file).
    // Failure throws "Error reading from file: %s" with the system's error as code.
    void Read(void* buffer, std::size_t& count);
    // As Read, through the read buffer when the file was opened buffered.
    void ReadBuffered(void* buffer, std::size_t& count);
    // The position moves back one byte.
    void StepBack() noexcept;

    // Bytes or a text (without its NUL) at the position, which moves past them; the size grows with
    // them. Failure throws "Error writing to file: %s" with the system's error as code, now or at the
    // next Flush, Seek or Close.
    void WriteBytes(const void* bytes, std::size_t count);
    void Write(const char* text);
    void Write(const XString& text) { WriteBytes(text.CStr(), text.Length()); }
    // Hands the buffered bytes to the system.
    void Flush();

    // The position; a closed file throws "Error getting file position: %s".
    std::int64_t Tell() const;
    // Moves the position from the beginning, the current position or the end. A position before the
    // beginning throws "Error setting file position: %s".
    void Seek(std::int64_t distance, SeekOrigin origin);
    void SeekEnd() { Seek(0, SeekOrigin::End); }
    // The file's size, written bytes included; 0 when it cannot be read.
    std::uint64_t GetSize() const noexcept;

    // The position and the size as the file tracks them: the size when opened for reading or appending
    // (0 for a new file), raised by every write past it. Readers test the position against it.
    std::int64_t Position() const noexcept { return m_position; }
    std::int64_t Size() const noexcept { return m_size; }
    int Mode() const noexcept { return m_mode; }
    const XFileSpec& Spec() const noexcept { return m_spec; }
    // The system's error number of the last failed call (0 when none failed).
    int LastError() const noexcept { return m_lastError; }

private:
    void OpenFile(const XFileSpec& spec, int mode, bool buffered, bool createNew);
    // Writes the buffered bytes; returns the system's error (the bytes are dropped either way).
    int FlushPending() noexcept;
    [[noreturn]] void RaiseWriteError(int error);
    void CheckOpen(const char* message) const;

    platform::File m_file;
    XFileSpec m_spec;
    int m_mode = 0;
    std::int64_t m_size = 0;
    std::int64_t m_position = 0;
    int m_lastError = 0;

    std::unique_ptr<char[]> m_readBuffer;
    std::int64_t m_readStart = -1; // file offsets of the buffered bytes, -1 while empty
    std::int64_t m_readEnd = -1;

    std::unique_ptr<char[]> m_writeBuffer;
    std::int64_t m_writeStart = 0; // file offset of the first buffered byte
    std::size_t m_pending = 0;
};
