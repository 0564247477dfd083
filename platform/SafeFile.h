#pragma once

// Files written so that neither a crash, a second writer nor a planted symbolic link can spoil them: a new
// file is created exclusively under a name nobody can guess and never through a link, then renamed into
// place. Paths here are native (the bytes the system takes, UTF-8); failures are returned as errno values
// (0 for success) and nothing throws.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform
{

// The hidden name of a temporary file for a target name: "." + name + "." + twelve random letters and
// digits + ".partial".
std::string temporaryName(std::string_view targetName);
// Whether a name is that of a temporary file as temporaryName makes them (or as the fixed
// "." + name + ".partial" of earlier versions was), so that one left by a killed run can be removed.
bool isTemporaryName(std::string_view name);

// Writes all count bytes at the offset of an open descriptor (retrying short writes), or fails.
int writeFully(int fd, std::int64_t offset, const void* bytes, std::size_t count) noexcept;

// Creates a new file for writing, failing when anything (a dangling link too) has the name.
int createExclusive(const std::string& path, int& fd);
// Creates a new temporary file in the folder of target, named after it; gives its descriptor and path.
int createTemporaryFor(const std::string& target, int& fd, std::string& temporary);
// Renames from to to in one step. With replace false an existing entry at to (a link too) is never
// replaced: the result is EEXIST and both stay as they were.
int renameInto(const std::string& from, const std::string& to, bool replace);
// The bytes as the whole new content of target, through a temporary file and a rename; a link at target
// is replaced, never followed. On failure target is as it was and no temporary file stays.
int replaceFile(const std::string& target, std::string_view bytes);
// A copy of source as the new content of target, in the same way.
int copyFile(const std::string& source, const std::string& target);
// Opens a log file for appending: an existing regular file, never a link (ELOOP) nor anything other than a
// plain file (EINVAL); a missing one is created exclusively.
int openForAppend(const std::string& path, int& fd);
// Removes the temporary files (and links under such names; never folders) directly inside the folder;
// removed receives their count.
int removeTemporaries(const std::string& folder, int& removed);

// An exclusive lock on a folder, held while the object lives (the lock goes with the process too).
class FolderLock
{
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Locks the folder without waiting: EWOULDBLOCK when another holder has it. A file system without
    // locks gives its own error; the folder is then not locked.
    int lock(const std::string& folder);
    bool isLocked() const noexcept { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace platform
