#pragma once

#include "foundation/XFileSpec.h"
#include "foundation/XString.h"

#include <cstdint>
#include <memory>

namespace platform
{
class Folder;
}

// Windows-compatible attributes reported for a listed entry.
inline constexpr std::uint32_t XFileAttributeReadOnly = 0x01;
inline constexpr std::uint32_t XFileAttributeDirectory = 0x10;
inline constexpr std::uint32_t XFileAttributeNormal = 0x80;

// Whether a 1252 name matches a wildcard pattern ("*" any run, "?" one character), ignoring letter
// case. "*.*" matches every name, and a pattern ending in ".*" also matches the name without it.
bool XMatchWildcard(const char* pattern, const char* name) noexcept;

// Lists the entries of a folder that match a wildcard pattern: files (symbolic links and other
// non-folders included, names beginning with "." too) and, with the flag IncludeFolders, sub-folders
// whose names do not begin with ".". Names come back as 1252 text; the order is the system's.
class XFolderIterator
{
public:
    static constexpr int IncludeFolders = 0x10;

    XFolderIterator(const char* folderPath, const XString& pattern, int flags);
    ~XFolderIterator();
    XFolderIterator(const XFolderIterator&) = delete;
    XFolderIterator& operator=(const XFolderIterator&) = delete;

    // Starts the listing; false when nothing matches or the folder cannot be read. A file's spec is the
    // folder with the name set, a sub-folder's the folder descended into it.
    bool First(XFileSpec& spec, std::uint32_t* attributes = nullptr);
    // The next matching entry; false at the end, when the listing is closed.
    bool Next(XFileSpec& spec, std::uint32_t* attributes = nullptr);

private:
    XFileSpec m_folder;
    XString m_pattern;
    int m_flags;
    std::unique_ptr<platform::Folder> m_listing;
};
