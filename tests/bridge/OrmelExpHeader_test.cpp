/*
 * Checks the exact bytes that OrmelExpHeader, OrmelExpCustomField and OrmelExpCustomFieldList
 * write, by running each writer on a new file and reading the file back. Every line ends in CRLF.
 * A block is the comment title, the TAB-joined field names, an include line and a footer of "*"
 * and an empty line. A header built with a third argument of 1 writes #safeinclude in place of
 * #include.
 */
#include "bridge/OrmelExpCustomField.h"
#include "bridge/OrmelExpHeader.h"

#include "support/TempFolder.h"
#include "foundation/XFile.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// The bytes that write appends to a new file.
std::string Written(const std::function<void(XFile&)>& write)
{
    // A new temporary folder on every call, so no bytes from an earlier write remain.
    TempFolder folder;
    const std::string path = folder / "out.txt";
    {
        XFile file;
        file.Open(XFileSpec(path.c_str()), XFile::ModeWrite);
        write(file);
        // The file is closed inside the inner scope before it is read, so all of its bytes are on
        // disk.
        file.Close();
    }
    return ReadRawFile(path);
}
} // namespace

TEST(OrmelExpHeader, Writers_giveTheSectionAndBlockLines)
{
    OrmelExpHeader none("Helper", "Helper.qef");
    OrmelExpHeader one("Student Demographics", "Students.qef");
    one.AddField("StdRef");
    OrmelExpHeader two("Student Contacts", "StudentCon.qef", 1);
    two.AddField("ConStdRef");
    // An empty name is still a field, which gives two TABs in a row in the line.
    two.AddField("");
    two.AddField("MedConditNote^\"\"");

    const struct
    {
        const char* name;
        std::function<void(XFile&)> write;
        std::string expected;
    } cases[] = {
        {"block with one field", [&](XFile& f) { one.WriteBlock(f); },
         "// Student Demographics\r\nStdRef\r\n#include \"Students.qef\"\r\n*\r\n\r\n"},
        {"block without fields writes nothing", [&](XFile& f) { none.WriteBlock(f); }, ""},
        {"header line without fields keeps its empty second line", [&](XFile& f) { none.WriteHeaderLine(f); },
         "// Helper\r\n\r\n"},
        {"names joined by one TAB, an empty name too, quotes kept", [&](XFile& f) { two.WriteHeaderLine(f); },
         "// Student Contacts\r\nConStdRef\t\tMedConditNote^\"\"\r\n"},
        {"safe include", [&](XFile& f) { two.WriteBlock(f); },
         "// Student Contacts\r\nConStdRef\t\tMedConditNote^\"\"\r\n#safeinclude "
         "\"StudentCon.qef\"\r\n*\r\n\r\n"},
        {"include alone", [&](XFile& f) { one.WriteInclude(f); }, "#include \"Students.qef\"\r\n"},
        {"footer", [&](XFile& f) { one.WriteFooter(f); }, "*\r\n\r\n"},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Written(row.write), row.expected);
    }
}

TEST(OrmelExpCustomField, WriteLine_removesQuotationMarksInsideItsTexts)
{
    // The custom field's texts go in as key, title, kind and format, in that order.
    const OrmelExpCustomField plain("Birthplace", "Birth Place", "#custombasicfield", "noformat", 1);
    const OrmelExpCustomField quoted("Re\"l", "The \"Religion\" Field", "#custom\"field", "no\"\"format", 1);
    EXPECT_EQ(Written([&](XFile& f) { plain.WriteLine(f, false); }),
              "#custombasicfield \"Birthplace\" \"Birth Place\" \"noformat\"\r\n");
    EXPECT_EQ(Written([&](XFile& f) { quoted.WriteLine(f, false); }),
              "#customfield \"Rel\" \"The Religion Field\" \"noformat\"\r\n");
    // true comments the line out with a leading //.
    EXPECT_EQ(Written([&](XFile& f) { plain.WriteLine(f, true); }),
              "//#custombasicfield \"Birthplace\" \"Birth Place\" \"noformat\"\r\n");
}

TEST(OrmelExpCustomFieldList, Add_keepsTheFirstDeclarationOfAKey_lettersCaseCounting)
{
    OrmelExpCustomFieldList list;
    EXPECT_NE(list.Add("Religion", "Religion", "#custombasicfield", "noformat", 1), nullptr);
    EXPECT_NE(list.Add("Birthplace", "Birth Place", "#custombasicfield", "noformat", 1), nullptr);
    // Add returns null for a key already declared and keeps the earlier texts; the lower-case key
    // is a different key.
    EXPECT_EQ(list.Add("Religion", "Second", "#customother", "other", 1), nullptr);
    EXPECT_NE(list.Add("religion", "Lower", "#custombasicfield", "noformat", 1), nullptr);
    EXPECT_EQ(list.Add("Birthplace", "Again", "#custombasicfield", "noformat", 1), nullptr);

    // Three distinct keys remain out of the five calls to Add.
    ASSERT_EQ(list.Count(), 3u);
    // Declaration order, not key order; the first declaration's texts.
    EXPECT_EQ(Written([&](XFile& f) { list.WriteLines(f); }),
              "#custombasicfield \"Religion\" \"Religion\" \"noformat\"\r\n"
              "#custombasicfield \"Birthplace\" \"Birth Place\" \"noformat\"\r\n"
              "#custombasicfield \"religion\" \"Lower\" \"noformat\"\r\n");
}
