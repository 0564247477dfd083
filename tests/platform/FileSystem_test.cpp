/*
 * Tests the platform file layer on real temporary folders; its calls return an errno value, or 0
 * on success. The cases pin down four rules: relative paths name nothing, links are reported as
 * links and followed only where a flag or plain reading allows, nothing is created or written
 * through a link, and renameNoReplace never replaces an existing name. One Clock test checks that
 * localNow's fields fall in calendar ranges.
 */
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>

using namespace platform;

TEST(FileSystem, relativePathsNameNothing)
{
    TempFolder scratch;
    const auto previous = std::filesystem::current_path();
    // The working folder now holds here.txt, so a relative name that got resolved would find it;
    // each call must still fail with ENOENT.
    std::filesystem::current_path(scratch.Path());
    std::ofstream("here.txt") << "x";
    EXPECT_EQ(pathKind("here.txt", true), EntryKind::Missing);
    EXPECT_EQ(createNewFile("new.txt"), ENOENT);
    EXPECT_EQ(makeFolder("C:"), ENOENT);
    File file;
    EXPECT_EQ(file.open("here.txt", true, false, false), ENOENT);
    // Restored before the checks below and before scratch is removed at the end of the scope.
    std::filesystem::current_path(previous);
    EXPECT_FALSE(std::filesystem::exists(scratch / "new.txt"));
    EXPECT_FALSE(std::filesystem::exists(scratch / "C:"));
}

TEST(FileSystem, kindsAndLinks)
{
    TempFolder scratch;
    std::filesystem::create_directory(scratch / "dir");
    std::filesystem::create_directory_symlink(scratch / "dir", scratch / "link");
    EXPECT_EQ(pathKind(scratch / "dir", false), EntryKind::Folder);
    EXPECT_EQ(pathKind(scratch / "link", false), EntryKind::Link);
    // The second argument decides whether a final link is followed: false reports the link itself,
    // true reports its target.
    EXPECT_EQ(pathKind(scratch / "link", true), EntryKind::Folder);
    EXPECT_EQ(pathKind("/dev/null", true), EntryKind::Other);

    Folder top;
    ASSERT_EQ(top.open(scratch.Path(), true), 0);
    Folder child;
    EXPECT_EQ(child.openChild(top, "dir"), 0);
    // openChild refuses a link whatever it points at, and leaves the Folder closed.
    EXPECT_NE(child.openChild(top, "link"), 0); // a link is never entered
    EXPECT_FALSE(child.isOpen());
    Folder viaLink;
    EXPECT_NE(viaLink.open(scratch / "link", false), 0);
    EXPECT_EQ(viaLink.open(scratch / "link", true), 0);
}

TEST(FileSystem, filesReadAndWriteAtOffsets)
{
    TempFolder scratch;
    File file;
    ASSERT_EQ(file.open(scratch / "f", true, true, false), 0);
    // Writing at offset 3 in an empty file leaves bytes 0 to 2 as zeros, so the size is 6. Reading
    // from offset 2 into ten bytes then yields 4: a zero and "abc", with done holding the count.
    EXPECT_EQ(file.writeAt(3, "abc", 3), 0);
    std::int64_t size = 0;
    EXPECT_EQ(file.size(size), 0);
    EXPECT_EQ(size, 6);
    char buffer[10];
    std::size_t done = 0;
    EXPECT_EQ(file.readAt(2, buffer, sizeof buffer, done), 0);
    EXPECT_EQ(std::string(buffer, done), std::string("\0abc", 4));
    // A negative offset gives EINVAL; after close, a write gives EBADF.
    EXPECT_EQ(file.readAt(-1, buffer, 1, done), EINVAL);
    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(file.writeAt(0, "x", 1), EBADF);
}

TEST(Clock, localNowIsInRange)
{
    const LocalTime now = localNow();
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_GE(now.day, 1);
    EXPECT_LE(now.day, 31);
    EXPECT_LE(now.hour, 23);
    EXPECT_LE(now.minute, 59);
    EXPECT_LE(now.second, 59);
    EXPECT_LE(now.millisecond, 999);
}

TEST(FileSystem, filesAreNeverCreatedOrWrittenThroughALink)
{
    TempFolder scratch;
    const std::string outside = scratch / "outside";
    const std::string missing = scratch / "missing";
    std::ofstream(outside) << "outside";
    std::filesystem::create_symlink(outside, scratch / "toFile");
    std::filesystem::create_symlink(missing, scratch / "dangling");
    struct Case
    {
        const char* what;
        std::function<int(const std::string&)> open;
    };
    const Case cases[] = {
        {"open for writing", [](const std::string& path) { return File().open(path, false, true, true); }},
        {"open for reading and writing",
         [](const std::string& path) { return File().open(path, true, true, false); }},
        {"create new", [](const std::string& path) { return File().createNew(path); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every writing open fails both on a link to a file and on a dangling link, so the target
        // keeps its text and the missing file stays absent.
        EXPECT_NE(c.open(scratch / "toFile"), 0);
        EXPECT_NE(c.open(scratch / "dangling"), 0);
    }
    // Reading follows a link to a file, but a missing file is never created at a dangling link's target.
    File reader;
    EXPECT_EQ(reader.open(scratch / "toFile", true, false, false), 0);
    EXPECT_NE(File().open(scratch / "dangling", true, false, false), 0);
    // createNew treats the link's own name as taken and gives EEXIST.
    EXPECT_EQ(File().createNew(scratch / "toFile"), EEXIST);

    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "outside");
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(FileSystem, renameNoReplace_keepsWhatHasTheName)
{
    TempFolder scratch;
    std::ofstream(scratch / "a") << "a";
    std::ofstream(scratch / "b") << "b";
    std::filesystem::create_symlink(scratch / "nowhere", scratch / "link");
    EXPECT_EQ(renameNoReplace(scratch / "a", scratch / "b"), EEXIST);
    // A dangling link still counts as a taken name: the rename fails and the link stays.
    EXPECT_EQ(renameNoReplace(scratch / "a", scratch / "link"), EEXIST);
    EXPECT_TRUE(std::filesystem::is_symlink(scratch / "link"));
    EXPECT_EQ(renameNoReplace(scratch / "a", scratch / "c"), 0);
    EXPECT_FALSE(std::filesystem::exists(scratch / "a"));
    std::ifstream b(scratch / "b");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(b), {}), "b");
}
