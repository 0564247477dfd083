/*
 * Tests XFile, a file handle opened from an XFileSpec with read, write and append mode bits,
 * against real files in a temporary folder. Opening creates missing folders and files, and a
 * conflicting open is refused: a writer excludes everyone, while readers share. Reads can go
 * through a read buffer, writes are gathered until Flush or Close, and positions are 64-bit.
 * System errors such as ENOSPC, EFBIG and EBADF surface as thrown messages carrying the errno as
 * their code, while open failures put the errno in the message and in LastError.
 */
#include "foundation/XFile.h"

#include "support/TempFolder.h"
#include "foundation/ThrownMessage_support.h"
#include "foundation/XException.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{

XFileSpec Spec(const std::string& path)
{
    return XFileSpec(path.c_str());
}

// Reads in 100-byte pieces until a read returns a zero count. The count is in-out: the requested
// size goes in and the number of bytes read comes out.
std::string ReadAll(XFile& file, bool buffered)
{
    std::string content;
    char buffer[100];
    for (;;)
    {
        std::size_t count = sizeof buffer;
        if (buffered)
            file.ReadBuffered(buffer, count);
        else
            file.Read(buffer, count);
        if (count == 0)
            return content;
        content.append(buffer, count);
    }
}

} // namespace

TEST(XFile, openModes)
{
    TempFolder temp;
    const std::string path = temp / "data.txt";
    WriteRawFile(path, "existing");
    struct Case
    {
        const char* name;
        int mode;
        const char* write;
        const char* after;
        std::int64_t size;
    };
    // ModeWrite alone truncates, so Size is 0 right after opening. Adding ModeAppend or ModeRead
    // keeps the content, and with ModeRead the write starts at offset 0 and overwrites "ex".
    const Case cases[] = {
        {"write alone empties", XFile::ModeWrite, "new", "new", 0},
        {"write with append adds at the end", XFile::ModeWrite | XFile::ModeAppend, "+more", "existing+more",
         8},
        {"read and write keep the content", XFile::ModeRead | XFile::ModeWrite, "EX", "EXisting", 8},
        {"read alone leaves the file", XFile::ModeRead, "", "existing", 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteRawFile(path, "existing");
        XFile file;
        file.Open(Spec(path), c.mode);
        EXPECT_TRUE(file.IsOpen());
        EXPECT_EQ(file.Size(), c.size);
        EXPECT_EQ(file.Mode(), c.mode);
        file.Write(c.write);
        file.Close();
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.Mode(), 0);
        EXPECT_EQ(ReadRawFile(path), c.after);
    }
}

TEST(XFile, openingCreatesTheMissingFileAndFolders)
{
    TempFolder temp;
    XFile file;
    // Opening creates the missing folders and an empty file; the new file has size 0 and a read
    // returns no bytes.
    file.Open(Spec(temp / "new/deeper/SchoolConfig.xml"), XFile::ModeRead, true);
    EXPECT_TRUE(RawExists(temp / "new/deeper/SchoolConfig.xml"));
    EXPECT_EQ(file.Size(), 0);
    char byte;
    std::size_t count = 1;
    file.ReadBuffered(&byte, count);
    EXPECT_EQ(count, 0u);
    file.Close();

    // Names reach the system as UTF-8: 1252 "export\xE9" is the folder "exporté" on disk.
    file.Open(Spec(temp / "export\xE9/t\xE9st.qef"), XFile::ModeWrite);
    file.Write("x");
    file.Close();
    EXPECT_EQ(ReadRawFile(temp / "export\xC3\xA9/t\xC3\xA9st.qef"), "x");
    // Spec() keeps the path as it was given, in the single-byte form, not in the converted on-disk
    // form.
    EXPECT_EQ(file.Spec().Path(), XString((temp / "export\xE9/t\xE9st.qef").c_str()));
}

TEST(XFile, openFailures)
{
    TempFolder temp;
    XFile file;
    // The two folder cases fail differently. One is refused up front as a non-file, and the other
    // is reported with the errno in the message.
    EXPECT_EQ(MessageOf([&] { file.Open(Spec(temp.Path()), XFile::ModeRead); }),
              "Can't open non-file: " + temp.Path());
    std::filesystem::create_directories(temp / "folder");
    int code = -1;
    EXPECT_EQ(MessageOf([&] { file.Open(Spec(temp / "folder"), XFile::ModeWrite); }, &code),
              "Could not open file ( 21 ): " + temp / "folder");
    // This open failure leaves the exception code at 0; the errno is found in the message and in
    // LastError.
    EXPECT_EQ(code, 0);
    EXPECT_EQ(file.LastError(), EISDIR);
    EXPECT_FALSE(file.IsOpen());
    // A relative name has no folder to create and is never looked up in the working folder.
    EXPECT_EQ(MessageOf([&] { file.Open(Spec("relative.txt"), XFile::ModeWrite); }),
              "Could not open file ( 2 ): relative.txt");
    EXPECT_FALSE(RawExists("relative.txt"));
}

TEST(XFile, openFailsInAReadOnlyFolder)
{
    if (RunningAsRoot())
        GTEST_SKIP() << "permissions do not bind root";
    TempFolder temp;
    std::filesystem::create_directories(temp / "locked");
    ::chmod((temp / "locked").c_str(), 0555);
    XFile file;
    EXPECT_EQ(MessageOf([&] { file.Open(Spec(temp / "locked/x.qef"), XFile::ModeWrite); }),
              "Could not open file ( 13 ): " + temp / "locked/x.qef");
}

TEST(XFile, sharingFollowsTheOpenModes)
{
    TempFolder temp;
    const XFileSpec spec = Spec(temp / "shared.qef");
    {
        XFile writer;
        writer.Open(spec, XFile::ModeWrite);
        XFile other;
        // While one XFile holds the file for writing, every other open mode is refused at once
        // with EWOULDBLOCK rather than waiting.
        for (int mode : {XFile::ModeRead, XFile::ModeWrite, XFile::ModeRead | XFile::ModeWrite})
        {
            SCOPED_TRACE(mode);
            EXPECT_EQ(MessageOf([&] { other.Open(spec, mode); }),
                      "Could not open file ( " + std::to_string(EWOULDBLOCK) + " ): " + temp / "shared.qef");
        }
    }
    WriteRawFile(temp / "shared.qef", "being read");
    XFile reader1, reader2, writer;
    reader1.Open(spec, XFile::ModeRead);
    reader2.Open(spec, XFile::ModeRead, true); // readers share
    // Two readers share the file, but a writer is refused while either of them is open.
    EXPECT_NE(MessageOf([&] { writer.Open(spec, XFile::ModeWrite); }), "<none>");
    EXPECT_EQ(ReadRawFile(temp / "shared.qef"), "being read"); // the refused open emptied nothing
    reader1.Close();
    reader2.Close();
    writer.Open(spec, XFile::ModeWrite); // free again
}

TEST(XFile, bufferedReadsAcrossTheBufferBoundary)
{
    TempFolder temp;
    std::string content;
    for (int i = 0; i < 5000; ++i)
        content += static_cast<char>('a' + i % 26);
    WriteRawFile(temp / "big.txt", content);

    XFile file;
    file.Open(Spec(temp / "big.txt"), XFile::ModeRead, true);
    EXPECT_EQ(file.Size(), 5000);
    std::string got;
    char buffer[4000];
    // The piece sizes make reads stop just short of offset 1024 and then cross it; the total is
    // 1023 + 1 + 2 + 3000 = 4026.
    for (std::size_t piece : {1023u, 1u, 2u, 3000u})
    {
        std::size_t count = piece;
        file.ReadBuffered(buffer, count);
        ASSERT_EQ(count, piece);
        got.append(buffer, count);
    }
    EXPECT_EQ(got, content.substr(0, 4026));
    EXPECT_EQ(file.Position(), 4026);

    // Back over a buffer boundary and forward again.
    file.Seek(1024, XFile::SeekOrigin::Begin);
    std::size_t count = 1;
    file.ReadBuffered(buffer, count);
    file.StepBack();
    file.StepBack();
    count = 2;
    file.ReadBuffered(buffer, count);
    EXPECT_EQ(std::string(buffer, count), content.substr(1023, 2));

    // Seeking to 3 bytes before the end and asking for 10 returns only the 3 remaining bytes; a
    // further read returns 0 and leaves the position at 5000.
    file.Seek(-3, XFile::SeekOrigin::End);
    count = 10;
    file.ReadBuffered(buffer, count);
    EXPECT_EQ(std::string(buffer, count), content.substr(4997));
    count = 10;
    file.ReadBuffered(buffer, count);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(file.Tell(), 5000);

    // The byte-at-a-time reader, testing the position against the size.
    file.Seek(0, XFile::SeekOrigin::Begin);
    std::string bytes;
    // If Position reported the system offset of the filled buffer instead of the bytes consumed,
    // this loop would stop early and the comparison would fail.
    while (file.Position() < file.Size())
    {
        char byte;
        count = 1;
        file.ReadBuffered(&byte, count);
        ASSERT_EQ(count, 1u);
        bytes += byte;
    }
    EXPECT_EQ(bytes, content);

    XFile plain;
    plain.Open(Spec(temp / "big.txt"), XFile::ModeRead);
    EXPECT_EQ(ReadAll(plain, true), content); // without a buffer ReadBuffered reads directly
}

TEST(XFile, writesAreGatheredAndPositionsAre64Bit)
{
    TempFolder temp;
    const std::string path = temp / "out.qef";
    XFile file;
    file.Open(Spec(path), XFile::ModeWrite);
    std::string expected;
    for (int i = 0; i < 20000; ++i)
    {
        const std::string field = "v" + std::to_string(i) + "\t";
        file.Write(field.c_str());
        expected += field;
    }
    file.Write(XString("\r\n"));
    expected += "\r\n";
    EXPECT_LT(std::filesystem::file_size(path), expected.size()); // not every write reached the system
    EXPECT_EQ(file.Size(), static_cast<std::int64_t>(expected.size()));
    EXPECT_EQ(file.GetSize(), expected.size());
    const std::string large(200000, 'L'); // larger than the buffer: goes straight through
    file.WriteBytes(large.data(), large.size());
    expected += large;
    // Empty and null text writes add nothing to the file.
    file.Write(XString());
    file.Write(static_cast<const char*>(nullptr));
    file.Close();
    EXPECT_EQ(ReadRawFile(path), expected);

    // Far past 4 GB (a sparse file).
    const std::int64_t far = (std::int64_t{5} << 30) + 7;
    file.Open(Spec(path), XFile::ModeRead | XFile::ModeWrite, true);
    file.Seek(far, XFile::SeekOrigin::Begin);
    file.Write("end");
    EXPECT_EQ(file.Tell(), far + 3);
    file.Flush();
    EXPECT_EQ(file.GetSize(), static_cast<std::uint64_t>(far + 3));
    file.Seek(-3, XFile::SeekOrigin::End);
    EXPECT_EQ(file.Tell(), far);
    EXPECT_EQ(ReadAll(file, true), "end");
    file.Seek(far - 2, XFile::SeekOrigin::Begin);
    char two[2];
    std::size_t count = 2;
    file.Read(two, count);
    // The gap before "end" reads back as zero bytes; this uses the unbuffered Read.
    EXPECT_EQ(std::string(two, count), std::string(2, '\0'));
    file.Seek(-1, XFile::SeekOrigin::Current);
    file.Write("Z"); // replaces the byte before "end"
    file.Seek(far - 1, XFile::SeekOrigin::Begin);
    EXPECT_EQ(ReadAll(file, true), "Zend");
    file.Close();
    EXPECT_EQ(std::filesystem::file_size(path), static_cast<std::uintmax_t>(far + 3));
}

TEST(XFile, readAndWriteAlternate)
{
    TempFolder temp;
    WriteRawFile(temp / "rw.txt", "0123456789");
    XFile file;
    file.Open(Spec(temp / "rw.txt"), XFile::ModeRead | XFile::ModeWrite, true);
    char buffer[4];
    std::size_t count = 4;
    file.ReadBuffered(buffer, count); // fills the read buffer with the whole file
    file.Write("ab");                 // at 4
    count = 4;
    file.ReadBuffered(buffer, count); // sees the written bytes' neighbours, not stale ones
    EXPECT_EQ(std::string(buffer, count), "6789");
    file.Seek(0, XFile::SeekOrigin::Begin);
    // The write at offset 4 replaced "45", so the whole file now reads "0123ab6789".
    EXPECT_EQ(ReadAll(file, true), "0123ab6789");
}

TEST(XFile, writeErrorsAreReported)
{
    XFile file;
    // /dev/full accepts the open but fails every write with ENOSPC, so the error appears only when
    // the gathered bytes are written out, here at Close.
    file.Open(XFileSpec("/dev/full"), XFile::ModeWrite);
    file.Write("gathered, not yet written");
    int code = 0;
    EXPECT_EQ(MessageOf([&] { file.Close(); }, &code), "Error writing to file: /dev/full");
    EXPECT_EQ(code, ENOSPC);
    // Even when Close throws, the file ends up closed.
    EXPECT_FALSE(file.IsOpen());

    file.Open(XFileSpec("/dev/full"), XFile::ModeWrite | XFile::ModeAppend);
    file.Write("x");
    EXPECT_EQ(MessageOf([&] { file.Flush(); }, &code), "Error writing to file: /dev/full");
    // A write as large as the whole buffer fails inside WriteBytes itself instead of being held
    // back.
    const std::string large(XFile::WriteBufferSize, 'x');
    EXPECT_EQ(MessageOf([&] { file.WriteBytes(large.data(), large.size()); }, &code),
              "Error writing to file: /dev/full");
    // Seek still succeeds after the failed writes, and a later Write followed by Close fails
    // again.
    EXPECT_EQ(MessageOf([&] { file.Seek(0, XFile::SeekOrigin::End); }), "<none>");
    file.Write("y");
    EXPECT_NE(MessageOf([&] { file.Close(); }), "<none>");

    // The destructor drops what it cannot write without throwing.
    {
        XFile dropped;
        dropped.Open(XFileSpec("/dev/full"), XFile::ModeWrite);
        dropped.Write("lost");
    }
}

TEST(XFile, aTargetThatStopsTakingBytesFailsTheClose)
{
    TempFolder temp;
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored so that going past the size limit makes the write fail with EFBIG instead
    // of ending the process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // The file size limit is 1000 bytes, while 100 lines of 23 bytes make 2300; the writes are
    // only gathered, so the failure surfaces at Close.
    limited.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);

    XFile file;
    file.Open(Spec(temp / "capped.qef"), XFile::ModeWrite);
    for (int i = 0; i < 100; ++i)
        file.Write("0123456789\t0123456789\r\n");
    int code = 0;
    const std::string message = MessageOf([&] { file.Close(); }, &code);

    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(message, "Error writing to file: " + temp / "capped.qef");
    EXPECT_EQ(code, EFBIG);
}

TEST(XFile, misuseIsReported)
{
    TempFolder temp;
    WriteRawFile(temp / "r.txt", "abc");
    XFile file;
    // On a never-opened XFile, Tell throws with an empty path in its message, while GetSize
    // returns 0.
    EXPECT_EQ(MessageOf([&] { file.Tell(); }), "Error getting file position: ");
    EXPECT_EQ(file.GetSize(), 0u);
    file.Close(); // closing a closed file is nothing
    file.Open(Spec(temp / "r.txt"), XFile::ModeRead);
    int code = 0;
    // Write on a file opened only for reading fails at once with EBADF, and the file keeps its
    // content.
    EXPECT_EQ(MessageOf([&] { file.Write("x"); }, &code), "Error writing to file: " + temp / "r.txt");
    EXPECT_EQ(code, EBADF);
    // A negative absolute offset is refused, and the position stays at 0.
    EXPECT_EQ(MessageOf([&] { file.Seek(-1, XFile::SeekOrigin::Begin); }),
              "Error setting file position: " + temp / "r.txt");
    EXPECT_EQ(file.Tell(), 0);
    file.StepBack(); // at the start: stays
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_EQ(ReadAll(file, false), "abc");
    file.Close();
    EXPECT_EQ(ReadRawFile(temp / "r.txt"), "abc");
}
