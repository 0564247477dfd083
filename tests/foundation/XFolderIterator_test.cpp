/*
 * Checks XMatchWildcard's pattern rules and XFolderIterator's listing of a real temporary folder.
 * List drives an iterator through First and then Next until one returns false. It strips the
 * folder prefix from each path and keys the result by that relative name, so std::map order gives
 * a sorted list that tests can compare. Names then drops the attributes. The tests fill a
 * TempFolder with files, folders, a symbolic link and a read-only file, then compare listings
 * across patterns and the IncludeFolders flag. They also cover attributes, converted names with
 * deletion, and folders with nothing to list.
 */
#include "foundation/XFolderIterator.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

// Every listed entry's path relative to the folder, sorted, with its attributes.
std::map<std::string, std::uint32_t> List(const std::string& folder, const char* pattern, int flags)
{
    // A map keyed by relative path sorts the entries by byte and lets tests look up attributes by
    // name; operator[] overwrites, so a repeated path would appear only once.
    std::map<std::string, std::uint32_t> listed;
    XFolderIterator iterator(folder.c_str(), XString(pattern), flags);
    XFileSpec spec;
    std::uint32_t attributes = 0;
    // First starts the walk and Next continues it; both fill spec and attributes, and the first
    // false return is the only end test.
    for (bool more = iterator.First(spec, &attributes); more; more = iterator.Next(spec, &attributes))
    {
        const std::string path = spec.GetPath();
        // Every returned path must begin with the folder exactly as passed, closing separator
        // included, so the substring taken next is the bare relative name.
        EXPECT_EQ(path.compare(0, folder.size(), folder), 0) << path;
        listed[path.substr(folder.size())] = attributes;
    }
    XFileSpec after;
    // Next is called here without the attributes pointer, so that argument is optional.
    EXPECT_FALSE(iterator.Next(after)); // stays at the end
    return listed;
}

std::vector<std::string> Names(const std::map<std::string, std::uint32_t>& listed)
{
    std::vector<std::string> names;
    for (const auto& [name, attributes] : listed)
        names.push_back(name);
    return names;
}

using Names_t = std::vector<std::string>;

} // namespace

TEST(XMatchWildcard, ignoresCaseAndReadsStarDotStarAsEverything)
{
    struct Case
    {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // The rows fix the rules: '*' matches any run including none, '?' exactly one character, and
    // letters compare without case. An empty pattern matches only an empty name.
    const Case cases[] = {
        {"*.*", "README", true},
        {"*.*", "a.b.c", true},
        {"*.*", ".hidden", true},
        {"*.qdw", "Update 1.QDW", true},
        {"*.qdw", "Update 20260105130509.QDW", true},
        {"*.qdw", "x.qdwx", false},
        {"*.qdw", "qdw", false},
        {"*.QDE", "a.qde", true},
        {"AATP*", "aatp1", true},
        {"AATP*", "AATP", true},
        {"AATP*", "xAATP", false},
        {"AATD*", "AATP1", false},
        {"a?c", "ABC", true},
        {"a?c", "ac", false},
        {"*a*b*c*", "xxaxxbxxcxx", true},
        {"*a*b*c*", "xxaxxcxxbxx", false},
        {"report.*", "report", true}, // "x.*" names "x" too
        {"report.*", "report.txt", true},
        {"\xC9T\xC9.*", "\xE9t\xE9.txt", true}, // accented capitals fold too
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XMatchWildcard(c.pattern, c.name), c.matches) << c.pattern << " | " << c.name;
    // A null pattern matches nothing rather than being read as empty.
    EXPECT_FALSE(XMatchWildcard(nullptr, "a"));
}

TEST(XFolderIterator, listsFilesAndOnRequestFolders)
{
    TempFolder temp;
    for (const char* name : {"Update 20260105130509.QDW", "x.qdwx", "README", ".hidden", "keep.qef"})
        WriteRawFile(temp / name, "x");
    // The fixture mixes kinds the iterator must tell apart: files with and without dots, folders
    // whose names fit the patterns, a nested folder, a symbolic link to a folder and a mode-0444
    // file.
    std::filesystem::create_directories(temp / "AATP1/inner");
    std::filesystem::create_directories(temp / ".cache");
    std::filesystem::create_directories(temp / "sub.qdw");
    std::filesystem::create_symlink(temp / "AATP1", temp / "link");
    WriteRawFile(temp / "readonly.qef", "x");
    ::chmod((temp / "readonly.qef").c_str(), 0444);

    // Without IncludeFolders no folder appears, yet 'link' does, so a link to a folder is listed
    // like a file. Dot-named files are listed, and '*.*' also matches 'README', which has no dot.
    EXPECT_EQ(Names(List(temp.Path(), "*.*", 0)), (Names_t{".hidden", "README", "Update 20260105130509.QDW",
                                                           "keep.qef", "link", "readonly.qef", "x.qdwx"}));
    // With IncludeFolders, folders come back with a trailing '/'. '.cache' is still absent, so a
    // dot-named folder is skipped while a dot-named file is not. 'inner' is absent because the
    // walk does not descend.
    EXPECT_EQ(Names(List(temp.Path(), "*.*", XFolderIterator::IncludeFolders)),
              (Names_t{".hidden", "AATP1/", "README", "Update 20260105130509.QDW", "keep.qef", "link",
                       "readonly.qef", "sub.qdw/", "x.qdwx"}));
    // '*.qdw' matches the upper-case extension but not 'x.qdwx', and not the folder 'sub.qdw'
    // while folders are off.
    EXPECT_EQ(Names(List(temp.Path(), "*.qdw", 0)), (Names_t{"Update 20260105130509.QDW"}));
    EXPECT_EQ(Names(List(temp.Path(), "*.QDW", XFolderIterator::IncludeFolders)),
              (Names_t{"Update 20260105130509.QDW", "sub.qdw/"}));
    // Folder names go through the same case-blind match.
    EXPECT_EQ(Names(List(temp.Path(), "aatp*", XFolderIterator::IncludeFolders)), (Names_t{"AATP1/"}));

    // Each attribute value is compared whole rather than as a bit test: folder, writable file and
    // read-only file each give exactly one constant.
    const auto attributes = List(temp.Path(), "*.*", XFolderIterator::IncludeFolders);
    EXPECT_EQ(attributes.at("AATP1/"), XFileAttributeDirectory);
    EXPECT_EQ(attributes.at("keep.qef"), XFileAttributeNormal);
    EXPECT_EQ(attributes.at("readonly.qef"), XFileAttributeReadOnly);

    // A folder named without its closing separator lists the same.
    std::string noSlash = temp.Path();
    // Dropping the last character removes the closing separator; the returned path must still join
    // folder and name with exactly one separator.
    noSlash.pop_back();
    XFolderIterator iterator(noSlash.c_str(), XString("keep.*"), 0);
    XFileSpec spec;
    ASSERT_TRUE(iterator.First(spec));
    EXPECT_EQ(std::string(spec.GetPath()), temp / "keep.qef");
    EXPECT_FALSE(iterator.Next(spec));
}

TEST(XFolderIterator, namesComeBackAs1252AndCanBeDeleted)
{
    TempFolder temp;
    // The file is created under a multi-byte name, yet '*.QDW' matches it, and the relative name
    // comes back in the single-byte form asserted below, so the iterator converts the names it
    // reads.
    WriteRawFile(temp / "\xC3\xA9l\xC3\xA8ve.qdw", "x"); // "élève.qdw" in UTF-8
    const auto listed = List(temp.Path(), "*.QDW", 0);
    ASSERT_EQ(Names(listed), (Names_t{"\xE9l\xE8ve.qdw"}));
    XFolderIterator iterator(temp.Path().c_str(), XString("*.qdw"), 0);
    XFileSpec spec;
    ASSERT_TRUE(iterator.First(spec));
    // Delete on the returned spec must map the single-byte name back to the bytes on disk, which
    // RawExists checks directly.
    spec.Delete();
    EXPECT_FALSE(RawExists(temp / "\xC3\xA9l\xC3\xA8ve.qdw"));
}

TEST(XFolderIterator, nothingToListGivesFalse)
{
    TempFolder temp;
    XFileSpec spec;
    // A missing folder, an empty folder, a folder with no match and an empty folder string all
    // make First return false rather than throw.
    EXPECT_FALSE(XFolderIterator((temp / "missing/").c_str(), XString("*.*"), 0).First(spec));
    EXPECT_FALSE(XFolderIterator(temp.Path().c_str(), XString("*.*"), 0).First(spec));
    WriteRawFile(temp / "a.txt", "x");
    EXPECT_FALSE(XFolderIterator(temp.Path().c_str(), XString("*.qdw"), 0).First(spec));
    EXPECT_FALSE(XFolderIterator("", XString("*.*"), 0).First(spec));
}
