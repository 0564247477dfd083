/*
 * Exercises XFileSpec, a path value that turns backslashes into slashes, splits a path into name,
 * extension and parent, and treats a trailing separator as marking a folder. Further tests check
 * the length limit, the refusal of relative paths, creation and deletion on disk inside a
 * temporary folder, the handling of symbolic links, pattern deletion, progress reports that can
 * cancel a deletion, renaming and the name safety check. Failures are observed through MessageOf,
 * which returns the thrown message and can also store the exception code.
 */
#include "foundation/XFileSpec.h"

#include "support/TempFolder.h"
#include "foundation/ThrownMessage_support.h"
#include "foundation/XException.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace
{

// Maps a null result to "<null>" so that a null name and an empty name compare differently in
// EXPECT_EQ.
std::string Str(const char* text)
{
    return text ? std::string(text) : std::string("<null>");
}

} // namespace

TEST(XFileSpec, pathsTurnBackslashesIntoSlashesAndFindTheirParts)
{
    struct Case
    {
        const char* path;
        const char* expectedPath;
        const char* name;
        const char* extension;
        const char* parent;
    };
    // Name and extension are null for a path ending in a separator. The extension is taken after
    // the last dot of the name only, so "archive.tar.gz" gives "gz" and ".hidden" gives "hidden",
    // while the dot in the folder "data.d" gives none.
    const Case cases[] = {
        {"\\data\\x.txt", "/data/x.txt", "x.txt", "txt", "/data/"},
        {"/data/x.txt", "/data/x.txt", "x.txt", "txt", "/data/"},
        {"C:\\data\\x.txt", "C:/data/x.txt", "x.txt", "txt", "C:/data/"},
        {"/data/", "/data/", nullptr, nullptr, "/"},
        {"/", "/", nullptr, nullptr, ""},
        {"x.txt", "x.txt", "x.txt", "txt", ""},
        {"/data/archive.tar.gz", "/data/archive.tar.gz", "archive.tar.gz", "gz", "/data/"},
        {"/data/README", "/data/README", "README", nullptr, "/data/"},
        {"/data/.hidden", "/data/.hidden", ".hidden", "hidden", "/data/"},
        {"/data.d/README", "/data.d/README", "README", nullptr, "/data.d/"},
        {"", "", nullptr, nullptr, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        const XFileSpec spec(c.path);
        EXPECT_EQ(Str(spec.GetPath()), c.expectedPath);
        EXPECT_EQ(Str(spec.GetName()), Str(c.name));
        // A spec counts as a folder exactly when it has no name, which the table marks with a null
        // name.
        EXPECT_EQ(spec.IsFolder(), c.name == nullptr);
        EXPECT_EQ(Str(spec.GetExtension()), Str(c.extension));
        const XFileSpec parent = spec.GetParent();
        EXPECT_EQ(Str(parent.GetPath()), c.parent);
        // Even the empty parent of "/", "x.txt" and "" reports itself as a folder.
        EXPECT_TRUE(parent.IsFolder());
    }
    XFileSpec empty(static_cast<const char*>(nullptr));
    EXPECT_TRUE(empty.IsEmpty());
    // A default spec has the unknown four-character type, and the three-argument constructor
    // stores the type and creator numbers as given.
    EXPECT_EQ(XFileSpec().GetType(), XFourCharUnknown);
    EXPECT_EQ(XFileSpec("/x", 0x54455854, 0x74617276).GetCreator(), 0x74617276u);
}

TEST(XFileSpec, relativePathsAreRefused)
{
    // ".hidden" is refused as relative here, while "/data/.hidden" above is accepted, so a leading
    // dot matters only at the start of the whole path.
    for (const char* path : {"./x", ".\\x.txt", "..", ".hidden"})
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(MessageOf([&] { XFileSpec spec(path); }),
                  std::string("No support for relative paths: ") + path);
    }
}

TEST(XFileSpec, namesFoldersAndParents)
{
    XFileSpec spec("/data/");
    spec.SetName("a.qef");
    EXPECT_STREQ(spec.GetPath(), "/data/a.qef");
    EXPECT_STREQ(spec.GetName(), "a.qef");
    spec.SetName(XString("b.qef"));
    EXPECT_STREQ(spec.GetPath(), "/data/b.qef");
    // A name containing separators appends several levels; its backslashes are converted, and a
    // trailing separator leaves the spec a folder.
    spec.SetName("Extracted Photos\\Students\\");
    EXPECT_STREQ(spec.GetPath(), "/data/Extracted Photos/Students/");
    EXPECT_TRUE(spec.IsFolder());
    // On a folder spec SetName appends beneath it, and GetName then returns only the last part,
    // "b".
    spec.SetName("a\\b");
    EXPECT_STREQ(spec.GetPath(), "/data/Extracted Photos/Students/a/b");
    EXPECT_STREQ(spec.GetName(), "b");
    // A null name strips the last name and leaves its folder, keeping the trailing separator.
    spec.SetName(nullptr);
    EXPECT_STREQ(spec.GetPath(), "/data/Extracted Photos/Students/a/");
    EXPECT_TRUE(spec.IsFolder());

    XFileSpec folder("/data/");
    folder.AddFolder("Attendance");
    EXPECT_STREQ(folder.GetPath(), "/data/Attendance/");
    folder.AddFolder(XString("PAT\\"));
    EXPECT_STREQ(folder.GetPath(), "/data/Attendance/PAT/");
    XFileSpec file("/data/x.txt");
    // AddFolder on a file spec replaces the file name with the folder: "/data/x.txt" becomes
    // "/data/DAT/".
    file.AddFolder("DAT");
    EXPECT_STREQ(file.GetPath(), "/data/DAT/");

    XFileSpec noSeparator("x.txt");
    noSeparator.SetName("y.txt");
    // A path with no separator at all is treated as a folder to append under, giving
    // "x.txt/y.txt".
    EXPECT_STREQ(noSeparator.GetPath(), "x.txt/y.txt");

    XFileSpec made(static_cast<const char*>(nullptr));
    made.MakeFolder();
    // MakeFolder on an empty spec yields the root "/", and on "/data/x" it appends the separator.
    EXPECT_STREQ(made.GetPath(), "/");
    XFileSpec named("/data/x");
    named.MakeFolder();
    EXPECT_STREQ(named.GetPath(), "/data/x/");
    EXPECT_TRUE(named.IsFolder());

    XFileSpec up("/data/sub/");
    // Each ToParent drops one level. Stepping up from "/" returns false and leaves an empty path,
    // and "C:/" likewise returns false and leaves "C:".
    EXPECT_TRUE(up.ToParent());
    EXPECT_STREQ(up.GetPath(), "/data/");
    EXPECT_TRUE(up.ToParent());
    EXPECT_STREQ(up.GetPath(), "/");
    EXPECT_FALSE(up.ToParent());
    EXPECT_STREQ(up.GetPath(), "");
    XFileSpec fromFile("/data/a.qef");
    EXPECT_TRUE(fromFile.ToParent());
    EXPECT_STREQ(fromFile.GetPath(), "/data/");
    XFileSpec drive("C:/");
    EXPECT_FALSE(drive.ToParent());
    EXPECT_STREQ(drive.GetPath(), "C:");
}

TEST(XFileSpec, pathsOverTheLimitAreRefusedAndNeverCut)
{
    const std::size_t max = XFileSpec::MaxLength;
    const std::string folder = "/" + std::string(99, 'f') + "/"; // 101 bytes
    XFileSpec spec(folder.c_str());

    // The filling is sized so that folder plus name is exactly MaxLength, which must be accepted.
    const std::string filling(max - folder.size(), 'n');
    spec.SetName(filling.c_str());
    EXPECT_EQ(spec.Path().Length(), max);

    spec.SetPath(folder.c_str());
    const std::string tooLong = filling + "n";
    // One byte more than fits is refused. The message compares the name's length with the room
    // left after the folder, which is MaxLength - 101.
    EXPECT_EQ(MessageOf([&] { spec.SetName(tooLong.c_str()); }),
              "Appended length (" + std::to_string(tooLong.size()) +
                  ") would make path length exceed maximum " + std::to_string(max - folder.size()) + ".");
    // After the throw the spec still holds only the folder.
    EXPECT_EQ(Str(spec.GetPath()), folder);

    // A folder needs room for its closing separator as well.
    EXPECT_NE(MessageOf([&] { spec.AddFolder(filling.c_str()); }), "<none>");
    EXPECT_EQ(Str(spec.GetPath()), folder);
    // One byte shorter than the filling leaves room for the folder's trailing separator, so the
    // result is exactly MaxLength again.
    spec.AddFolder(filling.substr(1).c_str());
    EXPECT_EQ(spec.Path().Length(), max);

    const std::string longPath = folder + tooLong;
    XFileSpec kept("/kept");
    // SetPath checks the whole length, and a refused path leaves the previous "/kept" in place.
    EXPECT_EQ(MessageOf([&] { kept.SetPath(longPath.c_str()); }),
              "Path length (" + std::to_string(longPath.size()) + ") exceeds maximum " + std::to_string(max) +
                  ".");
    EXPECT_STREQ(kept.GetPath(), "/kept");
    XFileSpec exact((folder + filling).c_str());
    EXPECT_EQ(exact.Path().Length(), max);
}

TEST(XFileSpec, createMakesTheFolderChainAndNamesReachTheSystemAsUtf8)
{
    TempFolder temp;
    XFileSpec folder((temp / "a/b/c/").c_str());
    EXPECT_FALSE(folder.Exists());
    // Create on a folder spec makes every missing folder in the chain.
    folder.Create();
    EXPECT_TRUE(std::filesystem::is_directory(temp / "a/b/c"));
    folder.Create(); // exists: nothing happens

    XFileSpec file((temp / "a/b/c/export\xE9.qef").c_str()); // 1252 e-acute
    // Create on a file spec makes the file. The name reaches disk in its converted two-byte form,
    // checked below, and the single-byte form does not appear.
    file.Create();
    EXPECT_TRUE(RawExists(temp / "a/b/c/export\xC3\xA9.qef"));
    EXPECT_FALSE(RawExists(temp / "a/b/c/export\xE9.qef"));
    EXPECT_TRUE(file.Exists());
    file.Create(); // exists: nothing happens

    int code = 0;
    XFileSpec orphan((temp / "missing/x.txt").c_str());
    // Create on a file spec does not make the missing folder; it throws with the system error
    // ENOENT.
    EXPECT_EQ(MessageOf([&] { orphan.Create(); }, &code), "Error creating spec: " + temp / "missing/x.txt");
    EXPECT_EQ(code, ENOENT);

    // A Windows-era path is relative here: no volume, and nothing appears in the working folder.
    XFileSpec windows("C:\\Lumenor\\Global\\");
    EXPECT_FALSE(windows.Exists());
    // The "C:" part is reported as a missing volume instead of being made as a folder relative to
    // the working folder.
    EXPECT_EQ(MessageOf([&] { windows.Create(); }), "Error creating folder, volume does not exist: C:");
    // An empty spec does not exist; the root does.
    EXPECT_FALSE(XFileSpec("").Exists());
    EXPECT_TRUE(XFileSpec("/").Exists());
}

TEST(XFileSpec, existsCountsADanglingLink)
{
    TempFolder temp;
    std::filesystem::create_symlink(temp / "nowhere", temp / "dangling");
    // Exists looks at the link entry itself rather than at its target, so a dangling link counts.
    EXPECT_TRUE(XFileSpec((temp / "dangling").c_str()).Exists());
    EXPECT_FALSE(XFileSpec((temp / "nowhere").c_str()).Exists());
}

TEST(XFileSpec, deleteRemovesFilesAndFoldersWithTheirContents)
{
    TempFolder temp;
    WriteRawFile(temp / "readonly.txt", "x");
    ::chmod((temp / "readonly.txt").c_str(), 0444);
    XFileSpec((temp / "readonly.txt").c_str()).Delete();
    EXPECT_FALSE(RawExists(temp / "readonly.txt"));

    // Deleting a missing file or a missing folder is not an error.
    XFileSpec((temp / "missing.txt").c_str()).Delete();
    XFileSpec((temp / "missing/").c_str()).Delete();

    std::filesystem::create_directories(temp / "tree/a/b/c");
    std::filesystem::create_directories(temp / "tree/.dotfolder");
    WriteRawFile(temp / "tree/a/b/c/deep.txt", "x");
    WriteRawFile(temp / "tree/a/top.txt", "x");
    WriteRawFile(temp / "tree/.dotfolder/x", "x");
    WriteRawFile(temp / "tree/\xFF\xFEnot-utf8", "x"); // a name that 1252 text cannot name back
    // Delete on a folder removes its whole tree, including the dot-folder and the oddly named file
    // written just above.
    XFileSpec((temp / "tree/").c_str()).Delete();
    EXPECT_FALSE(RawExists(temp / "tree"));

    // What is on disk decides: a spec without the closing separator still deletes a folder.
    std::filesystem::create_directories(temp / "folder/inner");
    XFileSpec((temp / "folder").c_str()).Delete();
    EXPECT_FALSE(RawExists(temp / "folder"));
}

TEST(XFileSpec, deletionNeverFollowsASymbolicLink)
{
    TempFolder temp;
    std::filesystem::create_directories(temp / "outside/inner");
    WriteRawFile(temp / "outside/keep.txt", "precious");
    WriteRawFile(temp / "outside/inner/keep.qdw", "precious");
    std::filesystem::create_directories(temp / "export/PAT");
    // Three directory links point at "outside" from different depths, and one file link points at
    // a file inside it.
    std::filesystem::create_directory_symlink(temp / "outside", temp / "export/AATP1");
    std::filesystem::create_directory_symlink(temp / "outside", temp / "export/PAT/link");
    std::filesystem::create_symlink(temp / "outside/keep.txt", temp / "export/file.qdw");
    std::filesystem::create_directory_symlink(temp / "outside", temp / "export/DAT");

    // A link named as a folder goes itself.
    XFileSpec((temp / "export/DAT/").c_str()).Delete();
    EXPECT_FALSE(RawExists(temp / "export/DAT"));
    // A link met on the way is removed, not walked.
    XFileSpec((temp / "export/PAT/").c_str()).Delete();
    EXPECT_FALSE(RawExists(temp / "export/PAT"));
    // DeleteFiles removes the matching file link itself and leaves its target; the directory link
    // "AATP1" does not match and stays.
    XFileSpec((temp / "export/").c_str()).DeleteFiles(nullptr, "*.qdw");
    EXPECT_FALSE(RawExists(temp / "export/file.qdw"));
    EXPECT_TRUE(RawExists(temp / "export/AATP1"));
    // DeleteContents removes the remaining link but keeps the "export" folder itself.
    XFileSpec((temp / "export/").c_str()).DeleteContents();
    EXPECT_FALSE(RawExists(temp / "export/AATP1"));
    EXPECT_TRUE(RawExists(temp / "export"));

    // The files that were reachable only through links keep their content.
    EXPECT_EQ(ReadRawFile(temp / "outside/keep.txt"), "precious");
    EXPECT_EQ(ReadRawFile(temp / "outside/inner/keep.qdw"), "precious");
}

TEST(XFileSpec, deleteFilesMatchesPatternsIgnoringCaseAndLeavesFolders)
{
    TempFolder temp;
    // The names test the matching: "x.qdwx" must not match "*.qdw", the upper-case ".QDW" must,
    // and a name starting with a dot is an ordinary file.
    for (const char* name :
         {"Update 20260105130509.QDW", "old.qdw", "x.qdwx", "keep.qef", "README", ".hidden.qdw"})
        WriteRawFile(temp / name, "x");
    // A folder whose name matches the pattern is neither removed nor searched, so inner.qdw
    // survives.
    std::filesystem::create_directories(temp / "sub.qdw");
    WriteRawFile(temp / "sub.qdw/inner.qdw", "x");

    XFileSpec folder(temp.Path().c_str());
    folder.DeleteFiles(nullptr, "*.qdw");
    EXPECT_FALSE(RawExists(temp / "Update 20260105130509.QDW"));
    EXPECT_FALSE(RawExists(temp / "old.qdw"));
    EXPECT_FALSE(RawExists(temp / ".hidden.qdw"));
    EXPECT_TRUE(RawExists(temp / "x.qdwx"));
    EXPECT_TRUE(RawExists(temp / "keep.qef"));
    EXPECT_TRUE(RawExists(temp / "sub.qdw/inner.qdw"));

    folder.DeleteFiles(); // "*.*": every file, names without a dot too
    EXPECT_FALSE(RawExists(temp / "README"));
    EXPECT_FALSE(RawExists(temp / "x.qdwx"));
    EXPECT_TRUE(RawExists(temp / "sub.qdw/inner.qdw"));

    // A missing folder is not an error for DeleteFiles.
    XFileSpec((temp / "no-such-folder/").c_str()).DeleteFiles(nullptr, "*.qdw");
}

TEST(XFileSpec, deletionReportsProgressWhichMayStopIt)
{
    class Stopper : public XDeleteProgress
    {
    public:
        // Throwing from the callback is how a caller cancels; the exception propagates out of
        // DeleteContents.
        void Deleted(std::uint64_t count) override
        {
            m_calls++;
            m_last = count;
            throw XException("Cancelled by user.", 0);
        }
        int m_calls = 0;
        std::uint64_t m_last = 0;
    };
    TempFolder temp;
    for (int i = 0; i < 5; ++i)
        WriteRawFile(temp / ("f" + std::to_string(i)), "x");
    Stopper stopper;
    // Cancelling at the first report leaves four of the five files, and the count passed to that
    // report is 1.
    EXPECT_EQ(MessageOf([&] { XFileSpec(temp.Path().c_str()).DeleteContents(&stopper); }),
              "Cancelled by user.");
    EXPECT_EQ(stopper.m_calls, 1);
    EXPECT_EQ(stopper.m_last, 1u);
    int left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temp.Path()))
        left += entry.exists();
    EXPECT_EQ(left, 4);
}

TEST(XFileSpec, failuresCarryTheSystemError)
{
    if (RunningAsRoot())
        GTEST_SKIP() << "permissions do not bind root";
    TempFolder temp;
    std::filesystem::create_directories(temp / "locked");
    WriteRawFile(temp / "locked/x.qdw", "x");
    ::chmod((temp / "locked").c_str(), 0555);
    int code = 0;
    EXPECT_EQ(MessageOf([&] { XFileSpec((temp / "locked/x.qdw").c_str()).Delete(); }, &code),
              "Could not delete spec: " + temp / "locked/x.qdw");
    EXPECT_EQ(code, EACCES);
    // DeleteFiles names the file it could not remove, not the folder, using the same message as
    // Delete.
    EXPECT_EQ(MessageOf([&] { XFileSpec((temp / "locked/").c_str()).DeleteFiles(nullptr, "*.qdw"); }, &code),
              "Could not delete spec: " + temp / "locked/x.qdw");
    EXPECT_EQ(MessageOf([&] { XFileSpec((temp / "locked/new.txt").c_str()).Create(); }, &code),
              "Error creating spec: " + temp / "locked/new.txt");
    EXPECT_EQ(code, EACCES);
}

TEST(XFileSpec, renameReplacesTheTarget)
{
    TempFolder temp;
    WriteRawFile(temp / "Update.QDW.tmp", "new");
    WriteRawFile(temp / "Update.QDW", "old");
    // RenameTo overwrites an existing target instead of failing.
    XFileSpec((temp / "Update.QDW.tmp").c_str()).RenameTo(XFileSpec((temp / "Update.QDW").c_str()));
    EXPECT_EQ(ReadRawFile(temp / "Update.QDW"), "new");
    EXPECT_FALSE(RawExists(temp / "Update.QDW.tmp"));
    int code = 0;
    // A missing source throws with ENOENT and names the source path.
    EXPECT_EQ(MessageOf([&] { XFileSpec((temp / "gone").c_str()).RenameTo(XFileSpec((temp / "x").c_str())); },
                        &code),
              "Could not rename spec: " + temp / "gone");
    EXPECT_EQ(code, ENOENT);
}

TEST(XFileSpec, safeNamesStayInsideTheirFolder)
{
    // A safe name may contain dots, commas, spaces and high-byte characters, as long as it is not
    // "." or ".." itself.
    for (const char* name : {"12345", "Smith, John.jpg", "\xE9l\xE8ve", "..x", "a.b"})
        EXPECT_TRUE(XFileSpec::IsSafeName(name)) << name;
    // Refused names: the empty name, "." and "..", anything with either separator, and control
    // characters such as tab, newline and DEL.
    for (const char* name : {"", ".", "..", "a/b", "a\\b", "/", "tab\there", "line\n", "del\x7F"})
        EXPECT_FALSE(XFileSpec::IsSafeName(name)) << name;
}
