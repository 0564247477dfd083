#include "engine/PhotoExport.h"

#include "foundation/XException.h"
#include "foundation/XTextFile.h"
#include "platform/ImageConverter.h"

#include <cerrno>
#include <exception>
#include <vector>

namespace
{
constexpr int jpegQuality = 80;

// "Extracted Photos/" and, for a kind with one, its own folder below it.
std::vector<XFileSpec> PhotoFolders(const XFileSpec& exportFolder, int kind)
{
    XFileSpec path = exportFolder;
    path.MakeFolder();
    path.AddFolder("Extracted Photos");
    std::vector<XFileSpec> folders{path};
    const XString subFolder = PhotoFolderName(kind);
    if (!subFolder.IsEmpty())
    {
        path.AddFolder(subFolder);
        folders.push_back(path);
    }
    return folders;
}
} // namespace

XString PhotoFolderName(int kind)
{
    if (kind == StudentPhotoKind)
        return "Students";
    if (kind == StaffPhotoKind)
        return "Staff";
    return XString();
}

int PreparePhotoFolder(const XFileSpec& exportFolder, int kind)
{
    const std::vector<XFileSpec> folders = PhotoFolders(exportFolder, kind);
    for (const XFileSpec& folder : folders)
    {
        if (folder.IsLink())
            XRaiseError(ELOOP, "Refused a symbolic link in place of a folder: %s", folder.GetPath());
    }
    return folders.back().Exists() ? XTextFile::RemoveTemporaries(folders.back()) : 0;
}

PhotoResult SavePhoto(const XDataBlock& photo, const XString& identifier, const XFileSpec& folder, int kind) noexcept
{
    if (photo.IsEmpty())
        return {PhotoOutcome::Empty, XString()};
    // The identifier comes from the database: it may name only a file inside the photo folder.
    if (!XFileSpec::IsSafeName(identifier.View()))
        return {PhotoOutcome::UnsafeName, "the identifier cannot be a file name"};
    try
    {
        const std::vector<XFileSpec> folders = PhotoFolders(folder, kind);
        for (const XFileSpec& photoFolder : folders)
            photoFolder.CreateRealFolder();
        XFileSpec path = folders.back();
        path.SetName(identifier + ".jpg");
        if (path.Exists())
            return {PhotoOutcome::Exists, XString()};

        // Bytes that cannot be a picture are turned away without an exception per photo.
        if (const char* refusal = platform::ImageRefusal(photo.Data(), photo.Length()))
            return {PhotoOutcome::Failed, refusal};
        const std::vector<unsigned char> jpeg = platform::ConvertToJpeg(photo.Data(), photo.Length(), jpegQuality);
        XTextFile file;
        file.OpenTemporary(path);
        file.WriteBytes(jpeg.data(), jpeg.size());
        file.CommitNew();
        return {PhotoOutcome::Written, XString()};
    }
    catch (const XException& error)
    {
        // A file that took the name meanwhile is kept, as one found before.
        if (error.Code() == EEXIST)
            return {PhotoOutcome::Exists, XString()};
        return {PhotoOutcome::Failed, XString(error.what())};
    }
    catch (const std::exception& error)
    {
        return {PhotoOutcome::Failed, XString(error.what())};
    }
    catch (...)
    {
        return {PhotoOutcome::Failed, "unknown error"};
    }
}
