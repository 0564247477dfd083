#pragma once

// POSIX stand-ins for the Windows file and folder calls that the foundation's file classes make.
// Paths come in as Windows-1252 text and reach every system call as UTF-8. A path that does not begin
// with "/" names nothing here (ENOENT): the working folder never takes part. Failures are returned as
// errno values (0 for success); nothing here throws.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform
{

// The longest path, in 1252 bytes, that the file classes accept.
inline constexpr std::size_t MaxPathLength = 4096;

enum class EntryKind
{
    Missing,
    File,
    Folder,
    Link, // a symbolic link, never followed by the folder walks
    Other // device, pipe or socket
};

// What the path names; with followLinks false a symbolic link is reported as a link.
EntryKind pathKind(std::string_view path, bool followLinks);

// A new empty file; fails when the path exists.
int createNewFile(std::string_view path);
// One folder (its parent must exist).
int makeFolder(std::string_view path);
// A file or a symbolic link (never what it points to).
int removeFile(std::string_view path);
// An empty folder.
int removeFolder(std::string_view path);
// Moves the entry to the new path in one step, replacing a file already there.
int renameReplace(std::string_view from, std::string_view to);
// Moves the entry to the new path in one step unless something (a link too) is there: EEXIST then.
int renameNoReplace(std::string_view from, std::string_view to);
// Removes the temporary files of the safe writes (SafeFile.h) directly inside the folder; gives their count.
int removeTemporaries(std::string_view folder, int& removed);

// An open file. Reads and writes name their offset, so there is no shared position to keep in step.
// Sharing follows the Windows rules through advisory locks: an open with read access lets others
// read, a write-only open shares nothing; a conflicting open fails with EWOULDBLOCK.
class File
{
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens the file, creating it when missing; truncate empties it once the lock is held. A missing file
    // is created exclusively, and an open for writing never follows a symbolic link (ELOOP).
    int open(std::string_view path, bool read, bool write, bool truncate);
    // A new file for writing only, created exclusively: fails (EEXIST) when anything has the name.
    int createNew(std::string_view path);
    // Returns the error of the close itself (0 when the file was not open).
    int close() noexcept;
    bool isOpen() const noexcept { return m_fd >= 0; }

    // Reads up to count bytes; done is less than count only at the end of the file.
    int readAt(std::int64_t offset, void* buffer, std::size_t count, std::size_t& done) noexcept;
    // Writes all count bytes, or fails.
    int writeAt(std::int64_t offset, const void* bytes, std::size_t count) noexcept;
    int size(std::int64_t& size) const noexcept;

private:
    int m_fd = -1;
};

struct FolderEntry
{
    std::string name; // the bytes the system holds (UTF-8 by convention, not guaranteed)
    EntryKind kind = EntryKind::Missing;
};

// An open folder, read entry by entry ("." and ".." are skipped). Entries are removed by their native
// names relative to the open folder, so a walk never leaves the tree it started in.
class Folder
{
public:
    Folder() = default;
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // The folder at path; with followLink false a symbolic link is refused (ELOOP or ENOTDIR).
    int open(std::string_view path, bool followLink);
    // The sub-folder name of an open folder; a symbolic link is refused.
    int openChild(const Folder& parent, const std::string& name);
    void close() noexcept;
    bool isOpen() const noexcept { return m_dir != nullptr; }

    // The next entry; false at the end.
    bool next(FolderEntry& entry);
    int removeFile(const std::string& name) noexcept;
    int removeFolder(const std::string& name) noexcept;
    // The entry has no write permission for its owner (not followed through links).
    bool isReadOnly(const std::string& name) const noexcept;

private:
    // Takes over an open folder descriptor (or the error of a failed open, fd < 0).
    int adopt(int fd);

    void* m_dir = nullptr; // DIR*, kept out of this header
};

} // namespace platform
