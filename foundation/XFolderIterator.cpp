/*
 * Matches names against case-insensitive wildcard patterns and walks a folder listing with them.
 * First opens a platform listing and hands off to Next, which pulls entries until one passes the
 * folder rules and the pattern, then builds its spec from the stored folder. The open listing is
 * the only state kept between calls, so First must start each pass.
 */
#include "foundation/XFolderIterator.h"

#include "platform/FileSystem.h"

#include <cstring>

namespace
{

// Letter case in 1252: ASCII, the accented capitals 0xC0-0xDE (not 0xD7) and the four pairs of the
// 0x80-0x9F range (Š, Œ, Ž, Ÿ).
unsigned char Fold(unsigned char c) noexcept
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<unsigned char>(c + 0x20);
    switch (c)
    {
    case 0x8A:
    case 0x8C:
    case 0x8E:
        return static_cast<unsigned char>(c + 0x10);
    case 0x9F:
        return 0xFF;
    default:
        return c;
    }
}

bool Match(const unsigned char* pattern, const unsigned char* name) noexcept
{
    // Greedy with one backtrack point: linear in practice, never exponential.
    const unsigned char* starPattern = nullptr;
    const unsigned char* starName = nullptr;
    while (*name != '\0')
    {
        if (*pattern == '*')
        {
            starPattern = ++pattern;
            starName = name;
        }
        else if (*pattern != '\0' && (*pattern == '?' || Fold(*pattern) == Fold(*name)))
        {
            ++pattern;
            ++name;
        }
        else if (starPattern)
        {
            // No direct match, so the last star absorbs one more name byte and the pattern after
            // it is tried again. For "a*c" against "abxc" the star takes "b", then "bx", before
            // 'c' meets 'c'.
            pattern = starPattern;
            name = ++starName;
        }
        else
            return false;
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

} // namespace

bool XMatchWildcard(const char* pattern, const char* name) noexcept
{
    if (!pattern || !name)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(pattern);
    const auto* n = reinterpret_cast<const unsigned char*>(name);
    if (Match(p, n))
        return true;
    // "x.*" also names "x", as Windows reads it.
    const std::size_t length = std::strlen(pattern);
    if (length >= 2 && pattern[length - 2] == '.' && pattern[length - 1] == '*')
    {
        const std::string shortened(pattern, length - 2);
        return Match(reinterpret_cast<const unsigned char*>(shortened.c_str()), n);
    }
    return false;
}

XFolderIterator::XFolderIterator(const char* folderPath, const XString& pattern, int flags)
    : m_folder(folderPath), m_pattern(pattern), m_flags(flags)
{
    if (!m_folder.IsEmpty())
        m_folder.MakeFolder();
}

// Defined here, where platform::Folder is complete, because the header only declares it and
// unique_ptr needs the full type to delete it.
XFolderIterator::~XFolderIterator() = default;

bool XFolderIterator::First(XFileSpec& spec, std::uint32_t* attributes)
{
    // Any earlier listing is replaced; on an empty folder or a failed open it is dropped, so Next
    // returns false too.
    m_listing = std::make_unique<platform::Folder>();
    if (m_folder.IsEmpty() || m_listing->open(m_folder.Path().View(), true) != 0)
    {
        m_listing.reset();
        return false;
    }
    return Next(spec, attributes);
}

bool XFolderIterator::Next(XFileSpec& spec, std::uint32_t* attributes)
{
    if (!m_listing)
        return false;
    platform::FolderEntry entry;
    while (m_listing->next(entry))
    {
        const XString name = XString::FromUtf8(entry.name);
        const bool folder = entry.kind == platform::EntryKind::Folder;
        // Skipping dotted folders also skips "." and ".."; dotted files still pass.
        if (folder && ((m_flags & IncludeFolders) == 0 || name.CStr()[0] == '.'))
            continue;
        if (!XMatchWildcard(m_pattern.CStr(), name.CStr()))
            continue;
        spec = m_folder;
        if (folder)
            spec.AddFolder(name);
        else
            spec.SetName(name);
        if (attributes)
        {
            *attributes = folder ? XFileAttributeDirectory : 0;
            if (m_listing->isReadOnly(entry.name))
                *attributes |= XFileAttributeReadOnly;
            // A writable plain file has no other bit set, so it reports Normal instead of 0.
            if (*attributes == 0)
                *attributes = XFileAttributeNormal;
        }
        return true;
    }
    // At the end the listing is closed, so later calls to Next return false until First runs
    // again.
    m_listing.reset();
    return false;
}
