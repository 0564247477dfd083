#pragma once

#include "foundation/XDataBlock.h"
#include "foundation/XFileSpec.h"
#include "foundation/XString.h"

// Photo kinds: their sub-folder below "Extracted Photos".
inline constexpr int StudentPhotoKind = 0;
inline constexpr int StaffPhotoKind = 1;

// "Students" for kind 0, "Staff" for 1, the empty text otherwise.
XString PhotoFolderName(int kind);

// What became of one photo.
enum class PhotoOutcome
{
    Written,
    // No bytes: nothing to write.
    Empty,
    // A file of that name is there already and is kept.
    Exists,
    // The identifier cannot name a file directly inside the folder.
    UnsafeName,
    // The bytes could not be decoded, or the file could not be written.
    Failed,
};

struct PhotoResult
{
    PhotoOutcome outcome = PhotoOutcome::Empty;
    // Why a photo was not written, for the log.
    XString reason;
};

// Before the photos of a kind are written: refuses (XException "Refused a symbolic link in place of a folder:
// %s") a symbolic link in place of "Extracted Photos" or the kind's folder, and removes the temporary files
// that killed runs left in the kind's folder; returns their count.
int PreparePhotoFolder(const XFileSpec& exportFolder, int kind);

// Writes the photo as folder + "Extracted Photos/" + the kind's folder + identifier + ".jpg" (JPEG, quality
// 80), creating the folders when a non-empty photo comes (never through a link); an existing file is never
// replaced. The file goes to a temporary name first and is renamed into place when complete. Never throws.
PhotoResult SavePhoto(const XDataBlock& photo, const XString& identifier, const XFileSpec& folder, int kind) noexcept;
