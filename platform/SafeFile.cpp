/*
 * Writes a file by creating a hidden temporary file with a random name next to the target, filling
 * it, and renaming it into place, so the target holds either its old or its complete new content.
 * createTemporaryFor retries names through createExclusive, writeFully fills the file at explicit
 * offsets, and finish closes the file, renames it, and unlinks the temporary on any error.
 * replaceFile and copyFile both follow that path. openForAppend opens log files, removeTemporaries
 * clears temporaries left by a killed run, and FolderLock gives one holder a folder at a time.
 * Failures come back as errno values, with 0 for success.
 */
#include "platform/SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <utility>

namespace platform
{
namespace
{

// Shared by temporaryName and isTemporaryName, so the names made and the names later removed
// always agree.
constexpr std::string_view temporarySuffix = ".partial";
// Twelve picks from the 62-symbol alphabet give 62^12, about 3.2e21, possible names.
constexpr std::size_t randomLength = 12;
// Fresh names tried before giving up; a clash is already all but impossible.
constexpr int nameAttempts = 100;

int lastError()
{
    // Some failing calls can leave errno at 0; EIO takes its place so that a failure is never
    // returned as 0.
    return errno != 0 ? errno : EIO;
}

std::string randomText(std::size_t length)
{
    static constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The system's random source, not a seeded sequence: the name must not be guessable.
    thread_local std::random_device source;
    // Indices 0 to 61, each equally likely.
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += alphabet[pick(source)];
    return text;
}

std::pair<std::string, std::string> splitPath(const std::string& path)
{
    // The folder keeps its trailing slash so that folder + name rebuilds a path: "logs/a.txt"
    // gives {"logs/", "a.txt"}, and "a.txt" gives {"", "a.txt"}.
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {std::string(), path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// Closes and renames a finished temporary file onto target; removes it on any failure.
int finish(int fd, int error, const std::string& temporary, const std::string& target)
{
    // A close error counts only when nothing failed earlier, and EINTR from close is not counted
    // as a failure.
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = lastError();
    if (error == 0)
        error = renameInto(temporary, target, true);
    if (error != 0)
        ::unlink(temporary.c_str());
    return error;
}

} // namespace

// For "data.db" the result is ".data.db." followed by twelve random characters and ".partial".
std::string temporaryName(std::string_view targetName)
{
    // Appended rather than "." + text: GCC 12 at -O3 flags the latter with a false -Wrestrict.
    std::string name(".");
    name += targetName;
    name += '.';
    name += randomText(randomLength);
    name += temporarySuffix;
    return name;
}

bool isTemporaryName(std::string_view name)
{
    // The length test rejects names that are only the dot and suffix: "..partial" (9 characters)
    // fails, while ".x.partial" (10 characters) passes.
    return name.size() > 1 + temporarySuffix.size() && name.front() == '.' && name.ends_with(temporarySuffix);
}

int writeFully(int fd, std::int64_t offset, const void* bytes, std::size_t count) noexcept
{
    if (fd < 0)
        return EBADF;
    if (offset < 0)
        return EINVAL;
    const char* in = static_cast<const char*>(bytes);
    std::size_t written = 0;
    while (written < count)
    {
        // pwrite leaves the descriptor's position alone, so each retry states its offset as offset
        // + written.
        const ssize_t put = ::pwrite(fd, in + written, count - written, static_cast<off_t>(offset + written));
        if (put < 0)
        {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        // A write of zero bytes with bytes still left would otherwise loop forever.
        if (put == 0)
            return ENOSPC;
        written += static_cast<std::size_t>(put);
    }
    return 0;
}

int createExclusive(const std::string& path, int& fd)
{
    // O_EXCL with O_CREAT never follows a link at the name; O_NOFOLLOW says so once more.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    return fd < 0 ? lastError() : 0;
}

int createTemporaryFor(const std::string& target, int& fd, std::string& temporary)
{
    const auto [folder, name] = splitPath(target);
    int error = EEXIST;
    // Only a name clash (EEXIST) leads to another name; any other error stops at once. After 100
    // clashes the result stays EEXIST.
    for (int attempt = 0; attempt < nameAttempts && error == EEXIST; ++attempt)
    {
        temporary = folder + temporaryName(name);
        error = createExclusive(temporary, fd);
    }
    return error;
}

int renameInto(const std::string& from, const std::string& to, bool replace)
{
    if (replace)
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : lastError();
    // RENAME_NOREPLACE makes the existence check and the rename a single step; an existing to
    // gives EEXIST.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL or ENOSYS means the flag is unsupported here; link also fails with EEXIST when to
    // exists.
    if (errno != EINVAL && errno != ENOSYS)
        return lastError();
    // A file system without the flag: a hard link cannot replace anything either.
    if (::link(from.c_str(), to.c_str()) != 0)
        return lastError();
    ::unlink(from.c_str());
    return 0;
}

int replaceFile(const std::string& target, std::string_view bytes)
{
    int fd = -1;
    std::string temporary;
    if (const int error = createTemporaryFor(target, fd, temporary); error != 0)
        return error;
    // A failed write still passes through finish, which closes the descriptor and removes the
    // temporary file.
    return finish(fd, writeFully(fd, 0, bytes.data(), bytes.size()), temporary, target);
}

int copyFile(const std::string& source, const std::string& target)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (in < 0)
        return lastError();
    int fd = -1;
    std::string temporary;
    int error = createTemporaryFor(target, fd, temporary);
    if (error != 0)
    {
        ::close(in);
        return error;
    }
    char buffer[64 * 1024];
    std::int64_t offset = 0;
    for (;;)
    {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // A read of 0 is end of file, and the loop leaves with error still 0, so the copy is
        // renamed in.
        if (got <= 0)
        {
            if (got < 0)
                error = lastError();
            break;
        }
        if ((error = writeFully(fd, offset, buffer, static_cast<std::size_t>(got))) != 0)
            break;
        offset += got;
    }
    ::close(in);
    return finish(fd, error, temporary, target);
}

int openForAppend(const std::string& path, int& fd)
{
    // Non-blocking so that a pipe planted under the name cannot stall the open.
    const int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    // Two rounds: open the existing file, or create it exclusively. If another process creates it
    // in between, the second round opens that file. Two EEXIST results in a row return EEXIST.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        fd = ::open(path.c_str(), flags);
        if (fd < 0 && errno == ENOENT)
            fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
        if (fd >= 0)
            break;
        if (errno != EEXIST) // EEXIST: made by someone else meanwhile, opened on the next round
            return lastError();
    }
    if (fd < 0)
        return EEXIST;
    struct stat info;
    // fstat checks the descriptor actually opened, not the name again, so a swap after the open
    // cannot pass the check.
    int error = ::fstat(fd, &info) != 0 ? lastError() : 0;
    if (error == 0 && !S_ISREG(info.st_mode))
        error = EINVAL;
    if (error != 0)
    {
        ::close(fd);
        fd = -1;
        return error;
    }
    ::fcntl(fd, F_SETFL, O_APPEND); // blocking again
    return 0;
}

int removeTemporaries(const std::string& folder, int& removed)
{
    removed = 0;
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return lastError();
    // On success fdopendir takes over dirFd, and closedir later closes it; only on failure is it
    // closed by hand.
    DIR* dir = ::fdopendir(dirFd);
    if (!dir)
    {
        const int error = lastError();
        ::close(dirFd);
        return error;
    }
    int error = 0;
    while (const dirent* entry = ::readdir(dir))
    {
        if (!isTemporaryName(entry->d_name))
            continue;
        struct stat info;
        // AT_SYMLINK_NOFOLLOW inspects a link itself, so links are removed and not their targets.
        // Folders and other kinds of entry are skipped.
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)))
            continue;
        // An entry already gone (ENOENT) is not an error; other failures are remembered, with the
        // last one kept, and the scan goes on.
        if (::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
        else if (errno != ENOENT)
            error = lastError();
    }
    ::closedir(dir);
    return error;
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int FolderLock::lock(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return lastError();
    // LOCK_NB makes a held lock fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        const int error = errno == EWOULDBLOCK ? EWOULDBLOCK : lastError();
        ::close(fd);
        return error;
    }
    // The new lock is in place before the old descriptor closes. A failed call leaves any earlier
    // lock held.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    return 0;
}

} // namespace platform
