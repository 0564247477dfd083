/*
 * Maps file-system requests onto POSIX calls. Each path entry point converts the 1252 path to
 * UTF-8 through nativePath and returns an errno value, 0 for success. File owns one descriptor and
 * reads and writes at explicit offsets; its open takes an flock lock that fails at once on
 * conflict and truncates only once that lock is held. Folder owns a DIR* and does its later work
 * relative to that descriptor (openat, fstatat, unlinkat), so a walk opens its top folder by path
 * and each child by name through openChild.
 */
#include "platform/FileSystem.h"

#include "platform/CodePage.h"
#include "platform/SafeFile.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{

// The UTF-8 form of a 1252 path; empty for a relative path, which is then refused.
std::string nativePath(std::string_view path)
{
    // An empty path is refused as well; nothing is resolved against the working folder.
    if (path.empty() || path.front() != '/')
        return {};
    return ansiToUtf8(path);
}

EntryKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    if (S_ISLNK(mode))
        return EntryKind::Link;
    return EntryKind::Other;
}

int lastError()
{
    // errno can be 0 after a failed call; EIO then keeps the failure from reading as success.
    return errno != 0 ? errno : EIO;
}

} // namespace

EntryKind pathKind(std::string_view path, bool followLinks)
{
    const std::string native = nativePath(path);
    if (native.empty())
        return EntryKind::Missing;
    struct stat info;
    // stat follows a link to its target, so a dangling link reads as Missing; lstat reports the
    // link itself.
    const int rc = followLinks ? ::stat(native.c_str(), &info) : ::lstat(native.c_str(), &info);
    return rc == 0 ? kindOf(info.st_mode) : EntryKind::Missing;
}

int createNewFile(std::string_view path)
{
    const std::string native = nativePath(path);
    if (native.empty())
        return ENOENT;
    // O_EXCL with O_CREAT fails with EEXIST when anything has the name, a dangling link included,
    // and the umask reduces the mode; the descriptor is needed only for the creation.
    const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0)
        return lastError();
    ::close(fd);
    return 0;
}

int makeFolder(std::string_view path)
{
    const std::string native = nativePath(path);
    if (native.empty())
        return ENOENT;
    // The mode is 0777 less the umask; a missing parent fails with ENOENT.
    return ::mkdir(native.c_str(), 0777) == 0 ? 0 : lastError();
}

int removeFile(std::string_view path)
{
    const std::string native = nativePath(path);
    if (native.empty())
        return ENOENT;
    return ::unlink(native.c_str()) == 0 ? 0 : lastError();
}

int removeFolder(std::string_view path)
{
    const std::string native = nativePath(path);
    if (native.empty())
        return ENOENT;
    return ::rmdir(native.c_str()) == 0 ? 0 : lastError();
}

int renameReplace(std::string_view from, std::string_view to)
{
    const std::string nativeFrom = nativePath(from);
    const std::string nativeTo = nativePath(to);
    // Both paths are checked before either is used, so a relative source or a relative target
    // fails alike with ENOENT.
    if (nativeFrom.empty() || nativeTo.empty())
        return ENOENT;
    return ::rename(nativeFrom.c_str(), nativeTo.c_str()) == 0 ? 0 : lastError();
}

int renameNoReplace(std::string_view from, std::string_view to)
{
    const std::string nativeFrom = nativePath(from);
    const std::string nativeTo = nativePath(to);
    if (nativeFrom.empty() || nativeTo.empty())
        return ENOENT;
    return renameInto(nativeFrom, nativeTo, false);
}

int removeTemporaries(std::string_view folder, int& removed)
{
    // removed is 0 on every failure path, the refused relative path included.
    removed = 0;
    const std::string native = nativePath(folder);
    if (native.empty())
        return ENOENT;
    return platform::removeTemporaries(native, removed);
}

File::~File()
{
    close();
}

int File::open(std::string_view path, bool read, bool write, bool truncate)
{
    // Any file already open is closed first, so a failed open leaves the object closed.
    close();
    const std::string native = nativePath(path);
    if (native.empty())
        return ENOENT;
    int flags = O_CLOEXEC | O_NOCTTY;
    // An open for writing never follows a symbolic link (ELOOP); a read-only open does, except
    // when it creates the file.
    flags |= write ? (read ? O_RDWR : O_WRONLY) | O_NOFOLLOW : O_RDONLY;
    // O_TRUNC would empty a file that another holder has locked; truncation waits for the lock. A missing
    // file is made with O_EXCL, which never creates a file through a dangling link.
    int fd = -1;
    // Two tries cover a race. If the first open finds nothing but another process creates the file
    // before the O_EXCL create, EEXIST sends the loop round to open the existing file; any other
    // error ends the loop with errno kept for lastError.
    for (int attempt = 0; attempt < 2 && fd < 0; ++attempt)
    {
        fd = ::open(native.c_str(), flags);
        if (fd < 0 && errno == ENOENT)
            fd = ::open(native.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return lastError();
    // Read access takes a shared lock and a write-only open an exclusive one, neither waiting: a
    // read-write open beside a reader succeeds, while a write-only open beside any holder fails.
    if (::flock(fd, (read ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0 && errno == EWOULDBLOCK)
    {
        ::close(fd);
        return EWOULDBLOCK;
    }
    // Other lock failures (a file system without locks) leave the file usable, as before locks existed.
    if (truncate)
    {
        struct stat info;
        // Only a regular file is emptied; a device or pipe opened with truncate is left as it is.
        if (::fstat(fd, &info) != 0 || (S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0))
        {
            const int error = lastError();
            ::close(fd);
            return error;
        }
    }
    m_fd = fd;
    return 0;
}

int File::createNew(std::string_view path)
{
    close();
    const std::string native = nativePath(path);
    if (native.empty())
        return ENOENT;
    int fd = -1;
    if (const int error = createExclusive(native, fd); error != 0)
        return error;
    m_fd = fd;
    return 0;
}

int File::close() noexcept
{
    if (m_fd < 0)
        return 0;
    // Linux releases the descriptor even when close reports an error; retrying could close another file.
    const int rc = ::close(m_fd);
    m_fd = -1;
    // EINTR counts as success because the descriptor is gone either way; m_fd is already cleared,
    // so a second close does nothing.
    return rc == 0 || errno == EINTR ? 0 : lastError();
}

int File::readAt(std::int64_t offset, void* buffer, std::size_t count, std::size_t& done) noexcept
{
    done = 0;
    if (m_fd < 0)
        return EBADF;
    if (offset < 0)
        return EINVAL;
    char* out = static_cast<char*>(buffer);
    while (done < count)
    {
        // pread leaves no shared position behind; offset + done resumes after a short read.
        const ssize_t got = ::pread(m_fd, out + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0)
        {
            // An interrupted read is retried; a return of 0 means end of file, the only case that
            // leaves done below count.
            if (errno == EINTR)
                continue;
            return lastError();
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return 0;
}

int File::writeAt(std::int64_t offset, const void* bytes, std::size_t count) noexcept
{
    return writeFully(m_fd, offset, bytes, count);
}

int File::size(std::int64_t& size) const noexcept
{
    size = 0;
    if (m_fd < 0)
        return EBADF;
    struct stat info;
    if (::fstat(m_fd, &info) != 0)
        return lastError();
    size = info.st_size;
    return 0;
}

Folder::~Folder()
{
    close();
}

int Folder::open(std::string_view path, bool followLink)
{
    close();
    const std::string native = nativePath(path);
    if (native.empty())
        return ENOENT;
    // O_DIRECTORY makes a non-folder fail with ENOTDIR; on failure adopt receives -1 and returns
    // errno.
    return adopt(::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW)));
}

int Folder::openChild(const Folder& parent, const std::string& name)
{
    close();
    if (!parent.m_dir)
        return EBADF;
    // name is used as native bytes, unconverted, just as next gives them, and it is resolved
    // against the parent's descriptor rather than a path.
    return adopt(::openat(::dirfd(static_cast<DIR*>(parent.m_dir)), name.c_str(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

int Folder::adopt(int fd)
{
    if (fd < 0)
        return lastError();
    // On success the DIR takes over fd, and closedir will close it; on failure fd is closed here.
    DIR* dir = ::fdopendir(fd);
    if (!dir)
    {
        const int error = lastError();
        ::close(fd);
        return error;
    }
    m_dir = dir;
    return 0;
}

void Folder::close() noexcept
{
    if (m_dir)
        ::closedir(static_cast<DIR*>(m_dir));
    m_dir = nullptr;
}

bool Folder::next(FolderEntry& entry)
{
    if (!m_dir)
        return false;
    DIR* dir = static_cast<DIR*>(m_dir);
    while (const dirent* item = ::readdir(dir))
    {
        const char* name = item->d_name;
        // Skips exactly "." and ".."; a name such as "..x" is kept.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        entry.name = name;
        switch (item->d_type)
        {
        case DT_REG:
            entry.kind = EntryKind::File;
            break;
        case DT_DIR:
            entry.kind = EntryKind::Folder;
            break;
        case DT_LNK:
            entry.kind = EntryKind::Link;
            break;
        // Some file systems leave d_type unknown; the entry is then examined without following
        // links, so a link is still reported as Link.
        case DT_UNKNOWN:
        {
            struct stat info;
            if (::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // gone since it was listed
            entry.kind = kindOf(info.st_mode);
            break;
        }
        default:
            entry.kind = EntryKind::Other;
            break;
        }
        return true;
    }
    // readdir returns null both at the end and on an error, so an error also ends the walk with
    // false.
    return false;
}

int Folder::removeFile(const std::string& name) noexcept
{
    if (!m_dir)
        return EBADF;
    // Flag 0 removes a file or a link but not a folder; removeFolder passes AT_REMOVEDIR, which
    // needs the folder empty.
    return ::unlinkat(::dirfd(static_cast<DIR*>(m_dir)), name.c_str(), 0) == 0 ? 0 : lastError();
}

int Folder::removeFolder(const std::string& name) noexcept
{
    if (!m_dir)
        return EBADF;
    return ::unlinkat(::dirfd(static_cast<DIR*>(m_dir)), name.c_str(), AT_REMOVEDIR) == 0 ? 0 : lastError();
}

bool Folder::isReadOnly(const std::string& name) const noexcept
{
    if (!m_dir)
        return false;
    struct stat info;
    if (::fstatat(::dirfd(static_cast<DIR*>(m_dir)), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    // Only the owner's write bit is read, not whether this process may write; a missing entry or a
    // closed folder gives false.
    return (info.st_mode & S_IWUSR) == 0;
}

} // namespace platform
