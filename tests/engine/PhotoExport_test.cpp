/*
 * Tests how a stored image becomes a JPEG file under "Extracted Photos", in a subfolder chosen by
 * PhotoFolderName from the kind. Encode produces real images through Magick++, while Bytes wraps
 * raw bytes that are not a picture. Each fixture test works in a fresh folder named after the
 * process id, which TearDown removes. The tests check each PhotoOutcome and the file system
 * afterwards: no temporaries are left, symbolic links are never written through, and
 * PreparePhotoFolder throws the same reason that SavePhoto returns for a refused folder link.
 */
#include "engine/PhotoExport.h"

#include "foundation/XException.h"
#include "platform/ImageConverter.h"

#include <Magick++.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Initialises the image library before each use, fills a width × height canvas with one colour and
// writes it to a blob in the given format.
XDataBlock Encode(const char* format, std::size_t width, std::size_t height)
{
    platform::InitialiseImageLibrary();
    Magick::Image image(Magick::Geometry(width, height), Magick::Color("teal"));
    image.magick(format);
    Magick::Blob blob;
    image.write(&blob);
    return XDataBlock(blob.data(), blob.length(), 1);
}

// Wraps arbitrary bytes, used for data that is not a decodable picture.
XDataBlock Bytes(const std::string& text)
{
    return XDataBlock(text.data(), text.size(), 1);
}

// Reads the whole file as binary; a missing file gives an empty string.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class PhotoExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A per-process name keeps parallel test processes apart. remove_all first clears whatever
        // an earlier run with the same id left behind.
        m_root = fs::temp_directory_path() / ("photo-export-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        // The folder is given with a trailing slash.
        m_folder.SetPath((m_root.string() + "/").c_str());
    }
    void TearDown() override { fs::remove_all(m_root); }

    // The folder SavePhoto writes under; kinds 0 and 1 add a subfolder.
    fs::path Photos() const { return m_root / "Extracted Photos"; }

    fs::path m_root;
    XFileSpec m_folder;
};
} // namespace

TEST(PhotoFolderName, namesTheTwoKinds)
{
    EXPECT_EQ(PhotoFolderName(0), XString("Students"));
    EXPECT_EQ(PhotoFolderName(1), XString("Staff"));
    // Kinds other than 0 and 1 have no folder name.
    EXPECT_EQ(PhotoFolderName(2), XString());
    EXPECT_EQ(PhotoFolderName(-1), XString());
}

TEST_F(PhotoExportTest, aStoredImage_becomesAJpegOfItsSizeInTheKindsFolder)
{
    struct Case
    {
        const char* format;
        int kind;
        const char* identifier;
        fs::path file;
    };
    // Kind 7 has no folder name, so its photo lands directly in "Extracted Photos" as other.jpg.
    const Case cases[] = {
        {"PNG", 0, "S0001", "Students/S0001.jpg"},
        {"BMP", 1, "T0042", "Staff/T0042.jpg"},
        {"GIF", 7, "other", "other.jpg"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        // A 9 × 4 image in each source format must come out as a 9 × 4 JPEG.
        const PhotoResult result = SavePhoto(Encode(c.format, 9, 4), c.identifier, m_folder, c.kind);
        EXPECT_EQ(result.outcome, PhotoOutcome::Written) << result.reason.CStr();
        const std::string jpeg = ReadAll(Photos() / c.file);
        const platform::ImageInfo info =
            platform::ReadImageInfo(reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
        EXPECT_EQ(info.format, platform::ImageFormat::Jpeg);
        EXPECT_EQ(info.width, 9u);
        EXPECT_EQ(info.height, 4u);
    }
    // Only the finished files: no temporary file stays behind.
    std::size_t files = 0;
    // Three cases give three finished files; any leftover temporary would raise the count.
    for (const auto& entry : fs::recursive_directory_iterator(Photos()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 3u);
}

TEST_F(PhotoExportTest, anEmptyPhoto_writesNothingAndCreatesNoFolder)
{
    // An empty block is rejected before any folder is made.
    EXPECT_EQ(SavePhoto(XDataBlock(), "S1", m_folder, 0).outcome, PhotoOutcome::Empty);
    EXPECT_FALSE(fs::exists(Photos()));
}

TEST_F(PhotoExportTest, anExistingFile_isKept)
{
    fs::create_directories(Photos() / "Students");
    std::ofstream(Photos() / "Students" / "S1.jpg") << "older";
    // An existing file yields Exists, and its content "older" is left untouched.
    EXPECT_EQ(SavePhoto(Encode("PNG", 2, 2), "S1", m_folder, 0).outcome, PhotoOutcome::Exists);
    EXPECT_EQ(ReadAll(Photos() / "Students" / "S1.jpg"), "older");
}

TEST_F(PhotoExportTest, anUnsafeIdentifier_isSkippedBeforeAnythingIsWritten)
{
    const XDataBlock png = Encode("PNG", 2, 2);
    // The empty name, ".", "..", either slash and a tab are each refused, and each refusal carries
    // a reason.
    for (const char* identifier : {"../x", "a/b", "a\\b", "..", ".", "", "tab\there", "/etc/passwd"})
    {
        SCOPED_TRACE(identifier);
        const PhotoResult result = SavePhoto(png, identifier, m_folder, 0);
        EXPECT_EQ(result.outcome, PhotoOutcome::UnsafeName);
        EXPECT_FALSE(result.reason.IsEmpty());
    }
    // Refusal happens before the photo folder is even created, and nothing lands outside it.
    EXPECT_FALSE(fs::exists(Photos()));
    EXPECT_FALSE(fs::exists(m_root / "x.jpg"));
}

TEST_F(PhotoExportTest, dataThatCannotBeDecoded_failsWithAReasonAndLeavesNoFile)
{
    const XDataBlock png = Encode("PNG", 6, 6);
    // The first half of a real PNG; the third input is the PNG signature followed by 40 filler
    // bytes.
    const std::string cut(reinterpret_cast<const char*>(png.Data()), png.Length() / 2);
    for (const std::string& bytes : {std::string("plain text, no picture"), cut,
                                     std::string("\x89PNG\r\n\x1A\n", 8) + std::string(40, '\x01')})
    {
        const PhotoResult result = SavePhoto(Bytes(bytes), "S2", m_folder, 0);
        EXPECT_EQ(result.outcome, PhotoOutcome::Failed);
        EXPECT_FALSE(result.reason.IsEmpty());
    }
    // The Students folder is made before decoding fails, but no file is left in it.
    ASSERT_TRUE(fs::exists(Photos() / "Students"));
    EXPECT_TRUE(fs::is_empty(Photos() / "Students"));
}

TEST_F(PhotoExportTest, aFolderThatCannotBeMade_failsTheOnePhoto)
{
    // A plain file where the photo folder should be.
    std::ofstream(Photos()) << "in the way";
    // Creating the folder under a plain file fails only this photo, with outcome Failed.
    const PhotoResult result = SavePhoto(Encode("PNG", 2, 2), "S3", m_folder, 0);
    EXPECT_EQ(result.outcome, PhotoOutcome::Failed);
}

TEST_F(PhotoExportTest, thePhotoIsWrittenUnderAnUnforeseeableTemporaryName)
{
    // What stood in the way of the fixed temporary name of earlier versions blocks nothing now.
    const fs::path students = Photos() / "Students";
    // A directory and a symbolic link occupy the names .S9.jpg.partial and .S8.jpg.partial.
    fs::create_directories(students / ".S9.jpg.partial");
    fs::create_symlink(m_root / "outside.jpg", students / ".S8.jpg.partial");
    for (const char* id : {"S9", "S8"})
        EXPECT_EQ(SavePhoto(Encode("PNG", 2, 2), id, m_folder, 0).outcome, PhotoOutcome::Written) << id;
    // Both photos are written regardless of what sits at those names.
    EXPECT_TRUE(fs::is_regular_file(students / "S9.jpg"));
    EXPECT_TRUE(fs::is_regular_file(students / "S8.jpg"));
    // The link's target never comes into existence, so nothing was written through it.
    EXPECT_FALSE(fs::exists(m_root / "outside.jpg"));
}

TEST_F(PhotoExportTest, aLinkAtThePhotosName_isKeptAndNeverWrittenThrough)
{
    const fs::path students = Photos() / "Students";
    fs::create_directories(students);
    // A link pointing outside sits at the photo's own final name.
    fs::create_symlink(m_root / "outside.jpg", students / "S7.jpg");
    EXPECT_EQ(SavePhoto(Encode("PNG", 2, 2), "S7", m_folder, 0).outcome, PhotoOutcome::Exists);
    EXPECT_TRUE(fs::is_symlink(students / "S7.jpg"));
    EXPECT_FALSE(fs::exists(m_root / "outside.jpg"));
    // The link is the only entry left, so no temporary remains either.
    EXPECT_EQ(std::distance(fs::directory_iterator(students), {}), 1);
}

TEST_F(PhotoExportTest, aLinkInPlaceOfAPhotoFolder_isRefused)
{
    const fs::path outside = m_root / "outside";
    fs::create_directories(outside);
    // The link is tried first in place of the photos folder itself, then in place of the Staff
    // subfolder that kind 1 uses.
    for (const fs::path& link : {Photos(), Photos() / "Staff"})
    {
        SCOPED_TRACE(link.string());
        // remove_all removes a symbolic link itself, not the folder it points to, so outside is
        // kept between rounds.
        fs::remove_all(Photos());
        fs::create_directories(link.parent_path());
        fs::create_directory_symlink(outside, link);

        const PhotoResult result = SavePhoto(Encode("PNG", 2, 2), "F1", m_folder, 1);
        EXPECT_EQ(result.outcome, PhotoOutcome::Failed);
        // The reason names the refused link's path with a trailing slash.
        EXPECT_EQ(std::string(result.reason.CStr()),
                  "Refused a symbolic link in place of a folder: " + link.string() + "/");
        try
        {
            // PreparePhotoFolder is expected to throw, with the same text as SavePhoto's reason.
            PreparePhotoFolder(m_folder, 1);
            ADD_FAILURE() << "not refused";
        }
        catch (const XException& error)
        {
            EXPECT_EQ(std::string(error.what()), result.reason.CStr());
        }
        // Neither call puts anything into the folder behind the link.
        EXPECT_TRUE(fs::is_empty(outside));
    }
}

TEST_F(PhotoExportTest, preparingAKindsFolder_removesTheTemporariesOfKilledRuns)
{
    // The return value counts the temporaries removed. With no folder yet it is 0, and no folder
    // is created.
    EXPECT_EQ(PreparePhotoFolder(m_folder, 0), 0); // no folder yet: none made
    EXPECT_FALSE(fs::exists(Photos()));

    const fs::path students = Photos() / "Students";
    fs::create_directories(students);
    // The two names of the form .<id>.jpg[.<suffix>].partial are removed; S3.jpg is a finished
    // photo and stays, so the count is 2.
    for (const char* name : {".S1.jpg.partial", ".S2.jpg.AbCdEf123456.partial", "S3.jpg"})
        std::ofstream(students / name) << "x";
    EXPECT_EQ(PreparePhotoFolder(m_folder, 0), 2);
    EXPECT_EQ(std::distance(fs::directory_iterator(students), {}), 1);
    EXPECT_TRUE(fs::exists(students / "S3.jpg"));
}
