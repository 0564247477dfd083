/*
 * Exercises XTextFile against real files in a fresh TempFolder, checking results through
 * ReadRawFile and the other raw helpers rather than through XTextFile itself. The write tests
 * check that WriteField puts a TAB only between the fields of one line and that EndLine ends the
 * line with CR LF, with no escaping. The temporary-file tests check that OpenTemporary writes to a
 * hidden sibling of the target. That content reaches the target only through Commit or CommitNew,
 * while Discard, destruction, an early Close or a failed commit leave the old target and remove
 * the sibling. The read tests feed crafted bytes to ReadToken, the skip methods and MatchQuote,
 * and compare the tokens, the byte reported in last and the line count.
 */
#include "foundation/XTextFile.h"

#include "support/TempFolder.h"
#include "foundation/ThrownMessage_support.h"
#include "foundation/XException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace
{

// A line of fields; a line of one null entry stands for a whole line written with XFile::Write.
using Line = std::vector<std::string>;

// One table row: the lines to write and the exact bytes the file must hold afterwards.
struct WriteCase
{
    const char* name;
    std::vector<Line> lines;
    std::string expected;
};

// Uses the pointer-and-length overload of WriteField for each field, then EndLine. An empty Line
// therefore yields only CR LF, which the "line without fields" case relies on.
void WriteLines(XTextFile& file, const std::vector<Line>& lines)
{
    for (const Line& line : lines)
    {
        for (const std::string& field : line)
            file.WriteField(field.data(), field.size());
        file.EndLine();
    }
}

TEST(XTextFile, WriteField_writesTabsCrLfAndRawBytes)
{
    // Nothing is escaped or quoted: a TAB inside a field reads back as an extra column, and CR LF
    // inside a field looks exactly like a line end.
    const WriteCase cases[] = {
        {"empty field between two", {{"a", "", "b"}}, "a\t\tb\r\n"},
        {"line without fields", {{}}, "\r\n"},
        {"field holding a TAB adds a column", {{"x\ty", "z"}}, "x\ty\tz\r\n"},
        {"line breaks and quotes go out unchanged", {{"a\r\nb", "\"q\""}}, "a\r\nb\t\"q\"\r\n"},
        {"1252 bytes unchanged, no byte-order mark", {{"\xE9t\xE9", "\xFF\x80"}}, "\xE9t\xE9\t\xFF\x80\r\n"},
        {"each line starts without a separator", {{"1", "2"}, {"3"}}, "1\t2\r\n3\r\n"},
    };
    for (const WriteCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so a file left by an earlier case cannot satisfy a later
        // expectation.
        TempFolder folder;
        {
            XTextFile file;
            file.Open(XFileSpec((folder / "out.qef").c_str()), XFile::ModeWrite);
            WriteLines(file, c.lines);
            file.Close();
        }
        EXPECT_EQ(ReadRawFile(folder / "out.qef"), c.expected);
    }
}

TEST(XTextFile, WholeLinesMixWithFields)
{
    TempFolder folder;
    XTextFile file;
    file.Open(XFileSpec((folder / "out.qde").c_str()), XFile::ModeWrite);
    // Write sends a whole line as raw text. The next WriteField must still start without a TAB,
    // and after EndLine AtLineStart reports true again.
    file.Write("[Header]\r\n");
    file.WriteField(XString("a"));
    file.WriteField(XString("b"));
    file.EndLine();
    EXPECT_TRUE(file.AtLineStart());
    file.Close();
    EXPECT_EQ(ReadRawFile(folder / "out.qde"), "[Header]\r\na\tb\r\n");
}

TEST(XTextFile, WriteCleanField_blanksTabsAndLineBreaks)
{
    TempFolder folder;
    XTextFile file;
    file.Open(XFileSpec((folder / "out.qef").c_str()), XFile::ModeWrite);
    file.WriteCleanField(XString("a\tb"));
    file.WriteCleanField(XString("\r\nline\n"));
    file.WriteCleanField(XString(""));
    file.WriteCleanField(XString("plain \xE9"));
    file.EndLine();
    file.Close();
    // Each TAB, CR and LF in a clean field becomes one blank, so "\r\nline\n" gives "  line ". An
    // empty field still takes its column, which shows as two TABs in a row.
    EXPECT_EQ(ReadRawFile(folder / "out.qef"), "a b\t  line \t\tplain \xE9\r\n");
}

TEST(XTextFile, ManyFieldsArriveWhole)
{
    // Far more than one write buffer: every byte must come out, in order.
    TempFolder folder;
    // Built alongside the writes. Column 0 gets no TAB prefix, so the string has the same layout
    // the file should have.
    std::string expected;
    {
        XTextFile file;
        file.Open(XFileSpec((folder / "big.qef").c_str()), XFile::ModeWrite);
        // 20000 rows of 5 fields give 100000 numbered fields. A lost, doubled or reordered buffer
        // would change the bytes.
        for (int row = 0; row < 20000; ++row)
        {
            for (int column = 0; column < 5; ++column)
            {
                const std::string value = std::to_string(row * 5 + column);
                file.WriteField(value.data(), value.size());
                expected += (column ? "\t" : "") + value;
            }
            file.EndLine();
            expected += "\r\n";
        }
        file.Close();
    }
    EXPECT_EQ(ReadRawFile(folder / "big.qef"), expected);
}

TEST(XTextFile, ReopeningStartsALine)
{
    TempFolder folder;
    XTextFile file;
    file.Open(XFileSpec((folder / "a.qef").c_str()), XFile::ModeWrite);
    file.WriteField(XString("left open"));
    // Opening a second file without Close ends the first without adding a line break, so a.qef
    // keeps the bare field. The new file starts a fresh line, so "b" gets no leading TAB.
    file.Open(XFileSpec((folder / "b.qef").c_str()), XFile::ModeWrite);
    file.WriteField(XString("b"));
    file.EndLine();
    file.Close();
    EXPECT_EQ(ReadRawFile(folder / "a.qef"), "left open");
    EXPECT_EQ(ReadRawFile(folder / "b.qef"), "b\r\n");
}

// Writing through a temporary file.

struct XTextFileTemporary : ::testing::Test
{
    // folder is declared before target and target before spec, because each is initialised from
    // the one above it.
    TempFolder folder;
    std::string target = folder / "Students.qef";
    XFileSpec spec{target.c_str()};

    // Every test starts with a target holding "old\r\n", so an unwanted replacement shows up as
    // changed content.
    void SetUp() override { WriteRawFile(target, "old\r\n"); }
    std::vector<std::string> Names() const { return FileNames(folder.Path()); }
};

TEST_F(XTextFileTemporary, Commit_replacesTheTargetOnlyAtTheEnd)
{
    XTextFile file;
    file.OpenTemporary(spec);
    file.WriteField(XString("new"));
    file.EndLine();
    // Flush forces the bytes out. The target still reading "old" proves they went to the temporary
    // file and not the target.
    file.Flush();
    EXPECT_EQ(ReadRawFile(target), "old\r\n");
    const std::string temporary = file.Spec().GetPath();
    EXPECT_TRUE(RawExists(temporary));
    // Hidden, named after the target, with a part nobody can foresee.
    const std::string start = folder / ".Students.qef.";
    const std::string end = ".partial";
    // Expected layout: the prefix ".Students.qef.", then exactly 12 characters, then ".partial";
    // the next lines check that those 12 are letters or digits.
    ASSERT_EQ(temporary.size(), start.size() + 12 + end.size()) << temporary;
    EXPECT_TRUE(temporary.starts_with(start) && temporary.ends_with(end)) << temporary;
    const std::string random = temporary.substr(start.size(), 12);
    EXPECT_TRUE(std::all_of(random.begin(), random.end(),
                            [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
        << temporary;

    // After Commit the target has the new content, the folder holds no leftover temporary, and the
    // object no longer reports a temporary.
    file.Commit();
    EXPECT_EQ(ReadRawFile(target), "new\r\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"Students.qef"});
    EXPECT_FALSE(file.IsTemporary());
}

TEST_F(XTextFileTemporary, TemporaryNames_differEveryTime)
{
    XTextFile first;
    XTextFile second;
    first.OpenTemporary(spec);
    second.OpenTemporary(spec);
    // Two writers opening the same target at once get different temporary paths, so neither
    // overwrites the other's partial file.
    EXPECT_NE(std::string(first.Spec().GetPath()), second.Spec().GetPath());
}

TEST_F(XTextFileTemporary, AbandonedWrite_leavesThePreviousFile)
{
    {
        // Destroyed without Commit: the target keeps "old" and the temporary file is gone.
        XTextFile file;
        file.OpenTemporary(spec);
        file.WriteField(XString("half"));
    }
    EXPECT_EQ(ReadRawFile(target), "old\r\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"Students.qef"});

    XTextFile file;
    file.OpenTemporary(spec);
    file.WriteField(XString("half"));
    file.Discard();
    EXPECT_EQ(ReadRawFile(target), "old\r\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"Students.qef"});
}

TEST_F(XTextFileTemporary, FailedCommit_throwsAndLeavesThePreviousTarget)
{
    // A folder where the file should go cannot be replaced by a file.
    const std::string blocked = folder / "Blocked.qef";
    // The trailing slash makes Create produce a folder named like the target. The file "keep"
    // inside it must survive the failed commit.
    XFileSpec(std::string(blocked + "/").c_str()).Create();
    WriteRawFile(blocked + "/keep", "kept");

    XTextFile file;
    file.OpenTemporary(XFileSpec(blocked.c_str()));
    file.WriteField(XString("new"));
    // Commit throws XException. The folder and its contents stay, and the temporary is removed, so
    // only the two original names remain.
    EXPECT_THROW(file.Commit(), XException);
    EXPECT_EQ(ReadRawFile(blocked + "/keep"), "kept");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Blocked.qef", "Students.qef"}));
}

TEST_F(XTextFileTemporary, CommitAfterAnEarlyClose_isRefused)
{
    // A file closed before its commit (a write error closes it too) is not trusted.
    XTextFile file;
    file.OpenTemporary(spec);
    file.WriteField(XString("new"));
    const std::string temporary = file.Spec().GetPath();
    file.Close();
    // After Close, Commit refuses to rename and throws with a message naming the temporary path.
    // The target stays "old" and the temporary is removed.
    EXPECT_EQ(MessageOf([&] { file.Commit(); }), "Error writing to file: " + temporary);
    EXPECT_EQ(ReadRawFile(target), "old\r\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"Students.qef"});
}

TEST_F(XTextFileTemporary, CommitNew_neverReplacesWhatHasTheName)
{
    // What has the target's name by the time of the commit: kept, and the commit fails.
    const std::string outside = folder / "outside";
    WriteRawFile(outside, "outside");
    // plant puts something at the target path after the data is written but before CommitNew runs.
    struct Case
    {
        const char* name;
        std::function<void(const std::string&)> plant; // null: nothing there
        const char* expected;                          // the target's content afterwards
    };
    const Case cases[] = {
        {"nothing", nullptr, "new\r\n"},
        {"a file", [](const std::string& path) { WriteRawFile(path, "first"); }, "first"},
        {"a link", [&](const std::string& path) { ASSERT_EQ(::symlink(outside.c_str(), path.c_str()), 0); },
         "outside"},
        {"a dangling link",
         [&](const std::string& path) { ASSERT_EQ(::symlink((folder / "none").c_str(), path.c_str()), 0); },
         ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A distinct target per case, so what one case plants cannot block another.
        const std::string path = folder / (std::string("Update ") + c.name + ".QDW");
        XTextFile file;
        file.OpenTemporary(XFileSpec(path.c_str()));
        file.WriteField(XString("new"));
        file.EndLine();
        if (c.plant)
            c.plant(path);
        int code = 0;
        const std::string message = MessageOf([&] { file.CommitNew(); }, &code);
        EXPECT_EQ(message,
                  c.plant ? "Could not rename spec: " + std::string(file.Spec().GetPath()) : "<none>");
        EXPECT_EQ(code, c.plant ? EEXIST : 0);
        EXPECT_EQ(ReadRawFile(path), c.expected);
        // The temporary is gone in every case, whether the commit succeeded or failed.
        EXPECT_FALSE(RawExists(file.Spec().GetPath()));
    }
    EXPECT_EQ(ReadRawFile(outside), "outside");
    // The dangling link's destination is never created, so CommitNew did not write through the
    // link.
    EXPECT_FALSE(RawExists(folder / "none"));
}

TEST_F(XTextFileTemporary, RemoveTemporaries_takesTheLeftoversOfKilledWritesOnly)
{
    const std::string outside = folder / "outside";
    WriteRawFile(outside, "outside");
    const std::string sub = folder / "sub";
    ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
    struct Case
    {
        std::string name;
        bool link;
        bool removed;
    };
    // Only names that start with a dot and end in ".partial", with something in between, are
    // taken. "Students.partial" lacks the dot, ".partial" has nothing in between, and the other
    // two end differently.
    const Case cases[] = {
        {".Students.qef.a1B2c3D4e5F6.partial", false, true},
        {".Students.qef.partial", false, true}, // the fixed name of earlier versions
        {".Update 20240101120000.QDW.partial", false, true},
        {".Staff.qef.Zz9Zz9Zz9Zz9.partial", true, true}, // a link goes, what it points to stays
        {"Students.partial", false, false},
        {".partial", false, false},
        {".hidden", false, false},
        {"notes.partial.txt", false, false},
    };
    for (const Case& c : cases)
    {
        const std::string path = sub + "/" + c.name;
        if (c.link)
            ASSERT_EQ(::symlink(outside.c_str(), path.c_str()), 0);
        else
            WriteRawFile(path, "x");
    }
    // A folder under such a name is nobody's temporary file.
    ASSERT_EQ(::mkdir((sub + "/.folder.partial").c_str(), 0700), 0);

    // The return value counts what was removed: the four rows marked removed, not the folder that
    // has a matching name.
    EXPECT_EQ(XTextFile::RemoveTemporaries(XFileSpec((sub + "/").c_str())), 4);
    for (const Case& c : cases)
        EXPECT_EQ(RawExists(sub + "/" + c.name), !c.removed) << c.name;
    EXPECT_TRUE(RawExists(sub + "/.folder.partial"));
    // Removing the link leaves the file it points to unchanged.
    EXPECT_EQ(ReadRawFile(outside), "outside");
}

// Reading.

struct TokenStep
{
    // One ReadToken call: the terminator set passed in, the expected return value, the token
    // afterwards and the byte expected in last.
    const char* terminators;
    bool result;
    std::string token;
    char last;
};

struct ReadCase
{
    const char* name;
    std::string content;
    std::vector<TokenStep> steps;
    // Passed to the XTextFile constructor as its separator.
    char separator = ' ';
};

TEST(XTextFile, ReadToken_followsTerminatorsQuotesAndLineBreaks)
{
    // At a line break ReadToken returns false and empties the token, but leaves the CR unread. At
    // end of file it returns false, leaves the token as it was and sets last to 0.
    const ReadCase cases[] = {
        {"terminator used up; line break put back",
         "a b\r\nc",
         {{" ", true, "a", ' '}, {" ", true, "b", '\r'}, {" ", false, "", '\r'}}},
        {"blanks skipped when not a terminator", "   x=1", {{"=", true, "x", '='}, {"=", true, "1", '1'}}},
        {"quoted part keeps terminators, loses its quotes",
         "A=\"C:\\A B/x\"/>",
         {{"=", true, "A", '='}, {" />", true, "C:\\A B/x", '/'}}},
        {"terminator first gives the empty token", "/>", {{" />", true, "", '/'}}},
        {"control bytes dropped, 0xFF and other high bytes kept",
         std::string("a\x01"
                     "b\x7F\xFF\xE9\x80\x1F"
                     "c",
                     9),
         {{" ", true,
           "ab\x7F\xFF\xE9\x80"
           "c",
           'c'}}},
        {"a NUL byte is dropped", std::string("a\0b", 3), {{" ", true, "ab", 'b'}}},
        {"doubled quote reopens quoting",
         "\"a\"\"b c\" d",
         {{" ", true, "ab c", ' '}, {" ", true, "d", 'd'}}},
        {"quote left open to the line end", "\"abc\r\nx", {{" ", true, "abc", '\r'}}},
        {"TAB is kept inside a token", "a\tb c", {{" ", true, "a\tb", ' '}}},
        {"end of file at once", "", {{" ", false, "unchanged", 0}}},
        {"only blanks before the end", "   ", {{"=", false, "unchanged", 0}}},
    };
    for (const ReadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        WriteRawFile(folder / "in.txt", c.content);
        // Constructor arguments: the separator, the opening quote bytes, the matching closing
        // bytes, and a fourth set that is empty here.
        XTextFile file(c.separator, "\"", "\"", "");
        file.OpenRead(XFileSpec((folder / "in.txt").c_str()));
        for (const TokenStep& step : c.steps)
        {
            // Preset so the test can tell whether a call wrote the token at all.
            XString token("unchanged");
            char last = 0;
            EXPECT_EQ(file.ReadToken(step.terminators, token, last), step.result);
            EXPECT_EQ(std::string(token.View()), step.token);
            EXPECT_EQ(last, step.last);
        }
    }
}

TEST(XTextFile, ReadToken_specialBytesOpenQuotesOnlyAtTheStart)
{
    TempFolder folder;
    WriteRawFile(folder / "in.txt", "[a b] c[d e]");
    XTextFile file(' ', "[\"", "]\"", "[");
    file.OpenRead(XFileSpec((folder / "in.txt").c_str()));
    XString token;
    char last = 0;
    ASSERT_TRUE(file.ReadToken(" ", token, last));
    EXPECT_EQ(token, "a b");
    ASSERT_TRUE(file.ReadToken(" ", token, last));
    // '[' opens quoting only at the start of a token, so in the middle of "c[d" it is a plain byte
    // and the blank ends the token.
    EXPECT_EQ(token, "c[d");
}

TEST(XTextFile, ReadToken_zeroSeparatorTakesTheFirstTerminator)
{
    TempFolder folder;
    WriteRawFile(folder / "in.txt", "a;b;c");
    XTextFile file('\0');
    // A zero separator is filled from the first terminator met while reading, here ';'.
    file.OpenRead(XFileSpec((folder / "in.txt").c_str()));
    XString token;
    char last = 0;
    ASSERT_TRUE(file.ReadToken(",;", token, last));
    EXPECT_EQ(file.Separator(), ';');
}

TEST(XTextFile, ReadToken_longTokenAcrossReadBuffers)
{
    TempFolder folder;
    std::string value;
    // 3000 bytes in a single token, which the test name says spans several read buffers.
    for (int i = 0; i < 3000; ++i)
        value += static_cast<char>('a' + i % 26);
    WriteRawFile(folder / "in.txt", value + " tail");
    XTextFile file;
    file.OpenRead(XFileSpec((folder / "in.txt").c_str()));
    XString token;
    char last = 0;
    ASSERT_TRUE(file.ReadToken(" ", token, last));
    EXPECT_EQ(std::string(token.View()), value);
    ASSERT_TRUE(file.ReadToken(" ", token, last));
    EXPECT_EQ(token, "tail");
}

TEST(XTextFile, SkipsCountLinesAndBytes)
{
    TempFolder folder;
    // SkipSpaces counts the 2 blanks. SkipLine counts the 3 bytes "abc", eats the four line breaks
    // after them and raises Line to 4. SkipLineBreaks at 'x' finds none, and the last SkipLine
    // consumes 'x', leaving nothing to peek.
    WriteRawFile(folder / "in.txt", "  abc\r\n\r\r\n\nx");
    XTextFile file;
    file.OpenRead(XFileSpec((folder / "in.txt").c_str()));
    EXPECT_EQ(file.Line(), 0);
    EXPECT_TRUE(file.PeekIs(' '));
    EXPECT_EQ(file.SkipSpaces(), 2);
    EXPECT_TRUE(file.PeekIs('a'));
    EXPECT_FALSE(file.PeekIs('b'));
    EXPECT_EQ(file.SkipLine(), 3);
    // CR LF, CR, CR LF and LF: four line breaks.
    EXPECT_EQ(file.Line(), 4);
    EXPECT_TRUE(file.PeekIs('x'));
    EXPECT_EQ(file.SkipLineBreaks(), 0);
    EXPECT_EQ(file.SkipLine(), 1);
    EXPECT_FALSE(file.PeekIs('x'));
}

TEST(XTextFile, MatchQuote_pairsOpenersWithClosers)
{
    XTextFile file(' ', "[(", "])", "(");
    char opener = 0;
    char closer = 0;
    // Openers and closers pair by position: '[' is first in "[(", so its closer is the first of
    // "])".
    EXPECT_TRUE(file.MatchQuote('[', false, opener, closer));
    EXPECT_EQ(closer, ']');
    // '(' is in the fourth constructor set, so it matches only when the flag is true. A closer, or
    // a NUL, never matches as an opener.
    EXPECT_FALSE(file.MatchQuote('(', false, opener, closer));
    EXPECT_TRUE(file.MatchQuote('(', true, opener, closer));
    EXPECT_EQ(closer, ')');
    EXPECT_FALSE(file.MatchQuote(']', true, opener, closer));
    EXPECT_FALSE(file.MatchQuote('\0', true, opener, closer));
}

TEST(XTextFile, OpenRead_createsAMissingFileEmpty)
{
    TempFolder folder;
    XTextFile file;
    // Both the missing folder "sub" and the file are created. Reading the empty file then fails at
    // once and leaves the token unchanged.
    file.OpenRead(XFileSpec((folder / "sub/missing.txt").c_str()));
    XString token("unchanged");
    char last = 0;
    EXPECT_FALSE(file.ReadToken(" ", token, last));
    EXPECT_EQ(token, "unchanged");
    EXPECT_TRUE(RawExists(folder / "sub/missing.txt"));
}

} // namespace
