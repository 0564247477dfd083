#include "engine/PhotoExport.h"

#include "foundation/XTextFile.h"
#include "platform/ImageConverter.h"

#include <exception>

namespace
{
constexpr int jpegQuality = 80;
}

XString PhotoFolderName(int kind)
{
    if (kind == StudentPhotoKind)
        return "Students";
    if (kind == StaffPhotoKind)
        return "Staff";
    return XString();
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
        XFileSpec path = folder;
        path.MakeFolder();
        path.AddFolder("Extracted Photos");
        path.Create();
        const XString subFolder = PhotoFolderName(kind);
        if (!subFolder.IsEmpty())
        {
            path.AddFolder(subFolder);
            path.Create();
        }
        path.SetName(identifier + ".jpg");
        if (path.Exists())
            return {PhotoOutcome::Exists, XString()};

        const std::vector<unsigned char> jpeg = platform::ConvertToJpeg(photo.Data(), photo.Length(), jpegQuality);
        XTextFile file;
        file.OpenTemporary(path);
        file.WriteBytes(jpeg.data(), jpeg.size());
        file.Commit();
        return {PhotoOutcome::Written, XString()};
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
