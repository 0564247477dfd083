#pragma once

#include "foundation/XString.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The four-character code carried by a spec or a file that was given none ("????").
inline constexpr std::uint32_t XFourCharUnknown = 0x3F3F3F3F;

// Told the running count of deleted entries, at most every 125 milliseconds, during a deletion; it
// stops the deletion by throwing.
class XDeleteProgress
{
public:
    virtual ~XDeleteProgress() = default;
    virtual void Deleted(std::uint64_t count) = 0;
};

// Names a file or a folder by an absolute path, and creates, tests and deletes what it names. The path
// is 1252 text with "/" as the separator ("\" is turned into "/"); a path ending in "/" (or empty)
// names a folder and has no name. Paths never grow past XFileSpec::MaxLength bytes: a longer one is
// refused with an XException, never cut. Failures throw XException.
class XFileSpec
{
public:
    static constexpr std::size_t MaxLength = 4096;
    static constexpr char Separator = '/';

    explicit XFileSpec(std::uint32_t type = XFourCharUnknown, std::uint32_t creator = XFourCharUnknown);
    explicit XFileSpec(const char* path, std::uint32_t type = XFourCharUnknown,
                       std::uint32_t creator = XFourCharUnknown);

    // A path beginning with "." throws "No support for relative paths: %s"; null gives the empty spec.
    void SetPath(const char* path);
    void SetPath(const XString& path) { SetPath(path.CStr()); }

    const char* GetPath() const noexcept { return m_path.CStr(); }
    const XString& Path() const noexcept { return m_path; }
    // The text after the last "/"; the whole path when it holds none; null for a folder spec.
    const char* GetName() const noexcept
    {
        return m_nameOffset == XString::npos ? nullptr : m_path.PtrAt(m_nameOffset);
    }
    bool IsFolder() const noexcept { return m_nameOffset == XString::npos; }
    bool IsEmpty() const noexcept { return m_path.IsEmpty(); }
    std::uint32_t GetType() const noexcept { return m_type; }
    std::uint32_t GetCreator() const noexcept { return m_creator; }

    // A file's folder, or a folder's parent folder; the empty spec when there is none.
    XFileSpec GetParent() const;
    // Drops the last character, then everything after the now last "/", leaving a folder spec; false
    // when no "/" remains (the path is then the shortened text).
    bool ToParent();
    // The text after the last "." of the name; null for a folder spec or a name without ".".
    const char* GetExtension() const noexcept;

    // Replaces everything after the last "/" with the name (appends "/" and the name when the path has
    // no "/"); null leaves a folder spec. A name that would take the path past MaxLength throws
    // "Appended length (%u) would make path length exceed maximum %u." and the path stays as it was.
    void SetName(const char* name);
    void SetName(const XString& name) { SetName(name.CStr()); }
    // SetName, then the path ends with "/": the path descends into that folder.
    void AddFolder(const char* name);
    void AddFolder(const XString& name) { AddFolder(name.CStr()); }
    // The path ends with "/" (the empty path becomes "/").
    void MakeFolder();

    // Something (a symbolic link too, even a dangling one) is at the path; false for the empty path.
    bool Exists() const;
    // Nothing when the path exists. A folder spec creates its missing parents first, then itself (a
    // failure of that last step is left to the caller's next use of the folder); the root missing
    // throws "Error creating folder, volume does not exist: %s". A file spec creates a new empty file
    // in its (existing) folder or throws "Error creating spec: %s".
    void Create() const;
    // Deletes the file, or the folder with everything in it (what is on disk decides, not the closing
    // separator); nothing when the path does not exist. A symbolic link is removed itself: deletion
    // never follows one. Failures to remove a folder are not reported; a file that stays throws
    // "Could not delete spec: %s" with the system's error as code.
    void Delete(XDeleteProgress* progress = nullptr) const;
    // Deletes the files of this folder whose names match the pattern ("*.*" when null), letter case
    // ignored; sub-folders stay.
    void DeleteFiles(XDeleteProgress* progress = nullptr, const char* pattern = nullptr) const;
    // Deletes every file and every sub-folder, with its contents, inside this folder.
    void DeleteContents(XDeleteProgress* progress = nullptr) const;
    // Moves the file or folder to target in one step, replacing a file already there (how a finished
    // temporary file takes the place of the old one). With replace false, anything at target (a link
    // too) stays and the move fails with EEXIST as code. Fails with "Could not rename spec: %s".
    void RenameTo(const XFileSpec& target, bool replace = true) const;
    // A symbolic link is at the path (a folder spec's closing "/" aside); it is never followed here.
    bool IsLink() const;
    // Create for a folder that the program writes into: a symbolic link in its place is refused with
    // "Refused a symbolic link in place of a folder: %s" (code ELOOP), never followed.
    void CreateRealFolder() const;

    // A name from data that can name only an entry directly inside a folder: not empty, not "." or
    // "..", no separator ("/" or "\") and no control character.
    static bool IsSafeName(std::string_view name) noexcept;

private:
    // Where the name would start after appending to this path (after the last "/", or after the "/" to add).
    std::size_t AppendOffset() const noexcept;
    void UpdateName() noexcept;

    XString m_path;
    std::size_t m_nameOffset = XString::npos;
    std::uint32_t m_type;
    std::uint32_t m_creator;
};
