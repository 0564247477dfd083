/*
 * Edits paths as plain text in m_path, and after each change UpdateName recomputes m_nameOffset
 * (npos for a folder spec). File system work goes through platform calls. Deletion walks folders
 * through open handles, opening each child relative to its parent without following links, and
 * removes entries by their on-disk names. One DeleteCounter is shared across a whole walk to limit
 * how often progress is reported. Lengths are checked before an edit, so a refused append leaves
 * the path unchanged.
 */
#include "foundation/XFileSpec.h"

#include "foundation/XException.h"
#include "foundation/XFolderIterator.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <chrono>
#include <cstring>

// Both limits must agree, or a path accepted here could exceed what the platform calls take.
static_assert(XFileSpec::MaxLength == platform::MaxPathLength);

namespace
{

// Counts deleted entries and tells the progress object, at most every 125 milliseconds.
class DeleteCounter
{
public:
    explicit DeleteCounter(XDeleteProgress* progress) : m_progress(progress) {}

    void Count()
    {
        ++m_count;
        if (!m_progress)
            return;
        const auto now = std::chrono::steady_clock::now();
        // The first call always reports; later calls within 125 ms of the last report only count.
        // Example: deletions at 0, 50 and 130 ms report counts 1 and 3.
        if (m_reported && now - m_lastReport < std::chrono::milliseconds(125))
            return;
        m_reported = true;
        m_lastReport = now;
        // Deleted may throw to stop the walk; entries removed so far stay removed.
        m_progress->Deleted(m_count);
    }

private:
    XDeleteProgress* m_progress;
    std::uint64_t m_count = 0;
    bool m_reported = false;
    std::chrono::steady_clock::time_point m_lastReport;
};

[[noreturn]] void RaiseDeleteError(int error, const XString& path)
{
    XRaiseError(error, "Could not delete spec: %s", path.CStr());
}

// Deletes the matching entries of an open folder; sub-folders (with withFolders) with all they hold.
// Entries are named by their bytes on disk, so names that 1252 cannot hold go too, and sub-folders are
// opened without following links, so the walk never leaves the tree.
void DeleteEntries(platform::Folder& folder, const XString& folderPath, const char* pattern, bool withFolders,
                   DeleteCounter& counter)
{
    platform::FolderEntry entry;
    while (folder.next(entry))
    {
        // The converted name serves only pattern matching and message paths; removal uses
        // entry.name, the raw bytes.
        const XString name = XString::FromUtf8(entry.name);
        if (pattern && !XMatchWildcard(pattern, name.CStr()))
            continue;
        if (entry.kind == platform::EntryKind::Folder)
        {
            if (!withFolders)
                continue;
            platform::Folder child;
            if (child.openChild(folder, entry.name) == 0)
            {
                XString childPath = folderPath + name;
                childPath += XFileSpec::Separator;
                // Below the first level no pattern applies and sub-folders are always included: a
                // matched folder is emptied whole.
                DeleteEntries(child, childPath, nullptr, true, counter);
                child.close();
                folder.removeFolder(entry.name); // a folder that stays is not reported
                counter.Count();
                continue;
            }
            // Not a folder any more (replaced by a link since it was listed): removed as an entry.
        }
        // ENOENT is tolerated: an entry that vanished between listing and removal counts as
        // deleted.
        if (const int error = folder.removeFile(entry.name); error != 0 && error != ENOENT)
            RaiseDeleteError(error, folderPath + name);
        counter.Count();
    }
}

void DeleteInFolder(const XString& folderPath, bool followLink, const char* pattern, bool withFolders,
                    DeleteCounter& counter)
{
    platform::Folder folder;
    if (folder.open(folderPath.View(), followLink) != 0)
        return; // a missing folder has nothing to delete
    XString prefix = folderPath;
    // The prefix ends in exactly one separator so that appending a name gives a full path; an
    // empty path becomes "/".
    if (prefix.IsEmpty() || prefix.CStr()[prefix.Length() - 1] != XFileSpec::Separator)
        prefix += XFileSpec::Separator;
    DeleteEntries(folder, prefix, pattern, withFolders, counter);
}

[[noreturn]] void RaiseTooLong(std::size_t appended, std::size_t offset)
{
    // Floored at 0 so the subtraction cannot wrap. Example: offset 4090 leaves room 6.
    const std::size_t room = offset < XFileSpec::MaxLength ? XFileSpec::MaxLength - offset : 0;
    XRaiseError(0, "Appended length (%zu) would make path length exceed maximum %zu.", appended, room);
}

} // namespace

XFileSpec::XFileSpec(std::uint32_t type, std::uint32_t creator) : m_type(type), m_creator(creator) {}

XFileSpec::XFileSpec(const char* path, std::uint32_t type, std::uint32_t creator)
    : m_type(type), m_creator(creator)
{
    SetPath(path);
}

void XFileSpec::SetPath(const char* path)
{
    if (!path)
        path = "";
    if (path[0] == '.')
        XRaiseError(0, "No support for relative paths: %s", path);
    const std::size_t length = std::strlen(path);
    // Checked before assigning, so a refused path leaves the spec unchanged.
    if (length > MaxLength)
        XRaiseError(0, "Path length (%zu) exceeds maximum %zu.", length, MaxLength);
    m_path.Assign(path, length);
    // Example: "\tmp\x" becomes "/tmp/x" with name "x".
    m_path.Replace('\\', Separator);
    UpdateName();
}

void XFileSpec::UpdateName() noexcept
{
    const std::string_view path = m_path.View();
    // Example: "/a/b" gives offset 3 (name "b"); "/a/" or the empty path gives npos; "abc" gives
    // 0.
    if (path.empty() || path.back() == Separator)
    {
        m_nameOffset = XString::npos;
        return;
    }
    const std::size_t last = path.rfind(Separator);
    m_nameOffset = last == std::string_view::npos ? 0 : last + 1;
}

std::size_t XFileSpec::AppendOffset() const noexcept
{
    const std::size_t last = m_path.View().rfind(Separator);
    // Without a separator the offset is one past the end, which tells SetName to add a "/" first.
    // Example: "/a/b" gives 3, "abc" gives 4.
    return last == std::string_view::npos ? m_path.Length() + 1 : last + 1;
}

XFileSpec XFileSpec::GetParent() const
{
    XFileSpec parent(m_type, m_creator);
    if (!IsFolder())
    {
        const std::size_t last = m_path.View().rfind(Separator);
        // Example: "/a/b.txt" gives "/a/". A bare name without "/" gives the empty spec.
        if (last != std::string_view::npos)
            parent.m_path = m_path.Left(last + 1);
        return parent;
    }
    XFileSpec copy = *this;
    // Example: "/a/b/" gives "/a/"; "/" loses its only separator, so the empty spec is returned.
    if (copy.ToParent())
        return copy;
    return parent;
}

bool XFileSpec::ToParent()
{
    // Dropping the last character removes a folder's closing "/", so the search finds the
    // separator before the last component.
    if (!m_path.IsEmpty())
        m_path.Truncate(m_path.Length() - 1);
    const std::size_t last = m_path.View().rfind(Separator);
    if (last == std::string_view::npos)
    {
        UpdateName();
        return false;
    }
    m_path.Truncate(last + 1);
    m_nameOffset = XString::npos;
    return true;
}

const char* XFileSpec::GetExtension() const noexcept
{
    const char* name = GetName();
    if (!name)
        return nullptr;
    // The last dot wins: "a.tar.gz" gives "gz". A trailing dot gives the empty text, not null.
    const char* dot = std::strrchr(name, '.');
    return dot ? dot + 1 : nullptr;
}

void XFileSpec::SetName(const char* name)
{
    const std::size_t offset = AppendOffset();
    const std::size_t length = name ? std::strlen(name) : 0;
    // Checked before any change, so a throw leaves the path as it was; the offset already counts
    // the "/" to add.
    if (offset + length > MaxLength)
        RaiseTooLong(length, offset);
    // No separator in the path: one is appended before the name, so "abc" with name "d" gives
    // "abc/d". Otherwise truncating at the offset removes the old name.
    if (offset > m_path.Length())
        m_path += Separator;
    else
        m_path.Truncate(offset);
    if (length > 0)
    {
        m_path.Append(name, length);
        char* appended = m_path.PtrAt(offset);
        for (std::size_t i = 0; i < length; ++i)
            if (appended[i] == '\\')
                appended[i] = Separator;
    }
    // A null or empty name leaves the path ending in "/", which UpdateName makes a folder spec.
    UpdateName();
}

void XFileSpec::AddFolder(const char* name)
{
    const std::size_t offset = AppendOffset();
    const std::size_t length = name ? std::strlen(name) : 0;
    // MakeFolder adds a byte only when the name does not already end in a separator. Example:
    // offset 4090 with "abcde" needs 6 bytes and fits exactly at 4096.
    const bool closes = length > 0 && (name[length - 1] == '/' || name[length - 1] == '\\');
    const std::size_t appended = length + (length > 0 && !closes ? 1 : 0);
    if (offset + appended > MaxLength)
        RaiseTooLong(appended, offset);
    SetName(name);
    MakeFolder();
}

void XFileSpec::MakeFolder()
{
    if (m_path.IsEmpty() || m_path.CStr()[m_path.Length() - 1] != Separator)
    {
        if (m_path.Length() + 1 > MaxLength)
            RaiseTooLong(1, m_path.Length());
        m_path += Separator;
    }
    // The spec becomes a folder spec even when the path already ended in "/".
    m_nameOffset = XString::npos;
}

bool XFileSpec::Exists() const
{
    // Not followed: a dangling link still occupies its name.
    return !m_path.IsEmpty() && platform::pathKind(m_path.View(), false) != platform::EntryKind::Missing;
}

void XFileSpec::Create() const
{
    if (Exists())
        return;
    if (IsFolder())
    {
        XFileSpec parent = *this;
        // Parents are created from the root down by recursion; each level stops as soon as an
        // existing ancestor is reached.
        if (!parent.ToParent())
            XRaiseError(0, "Error creating folder, volume does not exist: %s", parent.GetPath());
        parent.Create();
        platform::makeFolder(m_path.View()); // a folder that cannot be made shows at its first use
        return;
    }
    if (const int error = platform::createNewFile(m_path.View()); error != 0)
        XRaiseError(error, "Error creating spec: %s", m_path.CStr());
}

void XFileSpec::Delete(XDeleteProgress* progress) const
{
    if (!Exists())
        return;
    XString target = m_path;
    // The closing "/" is dropped so that pathKind classes the entry itself rather than a link's
    // target; length 1 keeps "/" as it is.
    if (IsFolder() && target.Length() > 1)
        target.Truncate(target.Length() - 1);
    if (platform::pathKind(target.View(), false) == platform::EntryKind::Folder)
    {
        DeleteCounter counter(progress);
        // followLink is false, so a link swapped in since the check is not entered.
        DeleteInFolder(target, false, nullptr, true, counter);
        platform::removeFolder(target.View()); // a folder that stays is not reported
        return;
    }
    // A file, or a symbolic link in place of a file or a folder: the entry itself goes.
    if (const int error = platform::removeFile(target.View()); error != 0 && error != ENOENT)
        RaiseDeleteError(error, m_path);
}

void XFileSpec::DeleteFiles(XDeleteProgress* progress, const char* pattern) const
{
    DeleteCounter counter(progress);
    // withFolders false: sub-folders are skipped, and only matching names are removed.
    DeleteInFolder(m_path, true, pattern ? pattern : "*.*", false, counter);
}

void XFileSpec::DeleteContents(XDeleteProgress* progress) const
{
    DeleteCounter counter(progress);
    DeleteInFolder(m_path, true, nullptr, true, counter);
}

void XFileSpec::RenameTo(const XFileSpec& target, bool replace) const
{
    const int error = replace ? platform::renameReplace(m_path.View(), target.m_path.View())
                              : platform::renameNoReplace(m_path.View(), target.m_path.View());
    if (error != 0)
        XRaiseError(error, "Could not rename spec: %s", m_path.CStr());
}

namespace
{
// What the entry itself is, not what a link points to: "link/" would name the link's target.
platform::EntryKind OwnKind(std::string_view path)
{
    // size > 1 keeps the root "/" intact.
    if (path.size() > 1 && path.back() == XFileSpec::Separator)
        path.remove_suffix(1);
    return platform::pathKind(path, false);
}
} // namespace

bool XFileSpec::IsLink() const
{
    return OwnKind(m_path.View()) == platform::EntryKind::Link;
}

void XFileSpec::CreateRealFolder() const
{
    // One look at the entry: called for every photo written.
    switch (OwnKind(m_path.View()))
    {
    case platform::EntryKind::Link:
        XRaiseError(ELOOP, "Refused a symbolic link in place of a folder: %s", m_path.CStr());
    case platform::EntryKind::Missing:
        Create();
        return;
    // Anything else already present, a folder or a file, is accepted as it stands.
    default:
        return;
    }
}

bool XFileSpec::IsSafeName(std::string_view name) noexcept
{
    // "." and ".." would name the folder itself or its parent, and an empty name would name the
    // folder.
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name)
    {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes below 0x20 and 0x7F are the ASCII control characters; bytes 0x80 and above pass.
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}
