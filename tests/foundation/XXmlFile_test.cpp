/*
 * Tests XXmlFile, a line-based writer and reader of flat XML state files, against exact bytes, a
 * standard XML parser and damaged input. A write runs OpenWrite, then StartTag, WriteAttribute and
 * EndStartTag for each element, then CloseWrite with the root name. The target is only replaced at
 * CloseWrite, so a writer dropped earlier leaves the old file and no extra names in the folder. A
 * read runs OpenRead with the expected root, then for each element ReadTag, ReadAttribute until it
 * returns false, and NextLine. Values are escaped on write, and the five predefined entities are
 * unescaped once on read.
 */
#include "foundation/XXmlFile.h"

#include "support/TempFolder.h"
#include "foundation/XException.h"
#include "foundation/XTextFile.h"

#include <QString>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

// One flat element as the tests compare it: the tag name with its first attribute's name and
// value.
struct Element
{
    std::string name;
    std::string attribute;
    std::string value;
};

// Writes each element as a self-closing tag with one attribute under a SchoolConfig root.
// EndStartTag(true) ends the tag with "/>", as the exact-bytes test shows.
void WriteConfig(const XFileSpec& spec, const std::vector<Element>& elements)
{
    XXmlFile xml;
    xml.OpenWrite(spec, "SchoolConfig");
    for (const Element& element : elements)
    {
        xml.StartTag(element.name.c_str());
        // The value is built from data() and size(), so its exact bytes are passed on, including
        // bytes above 0x7F.
        xml.WriteAttribute(element.attribute.c_str(), XString(element.value.data(), element.value.size()));
        xml.EndStartTag(true);
    }
    xml.CloseWrite("SchoolConfig");
}

// Every element with its first attribute, the way the state-file readers walk the file.
std::vector<Element> ReadConfig(const XFileSpec& spec, const char* root = "SchoolConfig")
{
    std::vector<Element> elements;
    XXmlFile xml;
    // A failed OpenRead (wrong root, or an empty or missing file) gives an empty list, which the
    // malformed-file cases rely on.
    if (!xml.OpenRead(spec, root))
        return elements;
    XString tag;
    while (xml.ReadTag(tag))
    {
        XString name;
        XString value;
        // Only the first attribute is kept. An element whose attribute cannot be read completely,
        // such as a value cut off or a name with no "=", is left out rather than stored half-read.
        if (xml.ReadAttribute(name, value))
            elements.push_back(
                {std::string(tag.View()), std::string(name.View()), std::string(value.View())});
        // NextLine is called before the next ReadTag, so reading moves past the rest of the
        // current element's line.
        xml.NextLine();
    }
    return elements;
}

// Together with PrintTo, this lets gtest compare vectors of Element and print the elements that
// differ.
bool operator==(const Element& a, const Element& b)
{
    return a.name == b.name && a.attribute == b.attribute && a.value == b.value;
}

// gtest finds this overload by argument-dependent lookup in this namespace when it prints a
// failing Element.
void PrintTo(const Element& element, std::ostream* out)
{
    *out << element.name << " " << element.attribute << "=" << element.value;
}

TEST(XXmlFile, StateFile_hasTheExactLines)
{
    TempFolder folder;
    const XFileSpec spec((folder / "SchoolConfig.xml").c_str());
    WriteConfig(spec,
                {{"LastDSN", "LastDSNValue", "Source"}, {"UpdateDate", "UpdateDateValue", "04-Oct-2014"}});
    // With only a root name, OpenWrite writes no declaration, and every line, the root's included,
    // ends in CRLF.
    EXPECT_EQ(ReadRawFile(folder / "SchoolConfig.xml"), "<SchoolConfig>\r\n"
                                                        "<LastDSN LastDSNValue=\"Source\"/>\r\n"
                                                        "<UpdateDate UpdateDateValue=\"04-Oct-2014\"/>\r\n"
                                                        "</SchoolConfig>\r\n");
    // Only the target is left in the folder, so nothing written on the way to it stays behind
    // after CloseWrite.
    EXPECT_EQ(FileNames(folder.Path()), std::vector<std::string>{"SchoolConfig.xml"});
}

TEST(XXmlFile, OpenWrite_declarationNamespaceAndSchemaLocation)
{
    TempFolder folder;
    const XFileSpec spec((folder / "x.xml").c_str());
    XXmlFile xml;
    // The extra arguments give a declaration, a default namespace and a schema location. The xsi
    // prefix is bound to the standard XMLSchema-instance namespace, and the declaration is
    // followed by one blank line.
    xml.OpenWrite(spec, "R", true, "urn:r", "urn:r r.xsd");
    xml.StartTag("E");
    // EndStartTag(false) ends the tag with ">" and leaves the element open, so EndTag must close
    // it on its own line.
    xml.EndStartTag(false);
    xml.EndTag("E");
    xml.CloseWrite("R");
    EXPECT_EQ(ReadRawFile(folder / "x.xml"),
              "<?xml version=\"1.0\"?>\r\n\r\n"
              "<R xmlns=\"urn:r\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xsi:schemaLocation=\"urn:r r.xsd\">\r\n"
              "<E>\r\n"
              "</E>\r\n"
              "</R>\r\n");
}

TEST(XXmlFile, Reader_skipsDeclarationsEndTagsAndJunk)
{
    TempFolder folder;
    // The raw file holds what the reader must get past: a declaration and a blank line, a stray
    // end tag, text before a tag on its line, an unquoted value, bare LF and bare CR line ends, a
    // space before "/>", and junk after the root closes.
    WriteRawFile(folder / "SchoolConfig.xml",
                 "<?xml version=\"1.0\"?>\r\n"
                 "\r\n"
                 "<SchoolConfig>\r\n"
                 "<GlobalFolder GlobalFolderValue=\"C:\\A B/x\"/>\r\n"
                 "</Ignored>\r\n"
                 "  junk before <OverlapInDays Other=\"3\" OverlapValue=\"7\"/>\r\n"
                 "<Plain Value=unquoted>\n"
                 "<Spaced Value=\"a\" />\r"
                 "</SchoolConfig>\r\n"
                 "trailing junk");
    XXmlFile xml;
    // OpenRead consumes everything up to the root's start tag, so the first ReadTag returns the
    // first child.
    ASSERT_TRUE(xml.OpenRead(XFileSpec((folder / "SchoolConfig.xml").c_str()), "SchoolConfig"));

    // For each tag, the attributes in the order ReadAttribute must return them. Backslashes and
    // slashes inside a value are kept as written.
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> expected = {
        {"GlobalFolder", {{"GlobalFolderValue", "C:\\A B/x"}}},
        {"OverlapInDays", {{"Other", "3"}, {"OverlapValue", "7"}}},
        {"Plain", {{"Value", "unquoted"}}},
        {"Spaced", {{"Value", "a"}}},
    };
    for (const auto& [tagName, attributes] : expected)
    {
        SCOPED_TRACE(tagName);
        XString tag;
        ASSERT_TRUE(xml.ReadTag(tag));
        EXPECT_EQ(std::string(tag.View()), tagName);
        for (const auto& [attributeName, attributeValue] : attributes)
        {
            XString name;
            XString value;
            ASSERT_TRUE(xml.ReadAttribute(name, value));
            EXPECT_EQ(std::string(name.View()), attributeName);
            EXPECT_EQ(std::string(value.View()), attributeValue);
        }
        XString name;
        XString value;
        // After the last attribute ReadAttribute returns false, which is how a caller knows the
        // tag is done.
        EXPECT_FALSE(xml.ReadAttribute(name, value));
        xml.NextLine();
    }
    XString tag;
    // The stray end tag, the root's end tag and the trailing junk give no further tag.
    EXPECT_FALSE(xml.ReadTag(tag));
}

TEST(XXmlFile, OpenRead_rootChecks)
{
    TempFolder folder;
    WriteRawFile(folder / "other.xml", "<Other>\r\n</Other>\r\n");
    XXmlFile xml;
    // A root name that does not match makes OpenRead return false, while an empty root name
    // accepts this file.
    EXPECT_FALSE(xml.OpenRead(XFileSpec((folder / "other.xml").c_str()), "SchoolConfig"));
    EXPECT_TRUE(xml.OpenRead(XFileSpec((folder / "other.xml").c_str()), ""));
    // A missing file is created empty by the read open, and holds no root.
    EXPECT_FALSE(xml.OpenRead(XFileSpec((folder / "missing.xml").c_str()), "SchoolConfig"));
    EXPECT_TRUE(RawExists(folder / "missing.xml"));
    EXPECT_TRUE(xml.OpenRead(XFileSpec((folder / "missing.xml").c_str()), ""));
}

TEST(XXmlFile, Values_areEscapedIntoWellFormedXmlAndReadBackUnchanged)
{
    // The values cover each character that needs escaping, an entity that must survive as literal
    // text, an empty value, and bytes above 0x7F.
    const std::vector<std::string> values = {
        "a\"b", "x & y", "<tag>", "&amp;", "it's", "C:\\A B/x", "", "\xE9t\xE9 \xFF", "a > b < c & \"d\"",
    };
    TempFolder folder;
    const XFileSpec spec((folder / "SchoolConfig.xml").c_str());
    std::vector<Element> written;
    for (std::size_t i = 0; i < values.size(); ++i)
        written.push_back({"E" + std::to_string(i), "V", values[i]});
    WriteConfig(spec, written);

    // Qt's reader takes the bytes as Latin-1 text (the file has no declaration naming an encoding).
    const std::string bytes = ReadRawFile(folder / "SchoolConfig.xml");
    QXmlStreamReader reader(QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
    std::vector<std::string> parsed;
    // The loop stops at the end of the document or at the first error. The error is checked
    // afterwards so that its message is shown.
    while (reader.readNext() != QXmlStreamReader::EndDocument && !reader.hasError())
        if (reader.isStartElement() && reader.name() != QStringLiteral("SchoolConfig"))
            parsed.push_back(reader.attributes().value("V").toString().toLatin1().toStdString());
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    // Equal values show that the escaping gives well-formed XML that a standard parser decodes
    // back to the same bytes.
    EXPECT_EQ(parsed, values);

    // XXmlFile's own reader must give the same round trip.
    EXPECT_EQ(ReadConfig(spec), written);
}

TEST(XXmlFile, Reader_unescapesThePredefinedEntitiesOnly)
{
    const struct
    {
        const char* raw;
        const char* expected;
    } cases[] = {
        {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
        {"a & b", "a & b"},   // as written by a writer that does not escape
        {"&amp;lt;", "&lt;"}, // one pass only
        {"&bogus; &#65; &", "&bogus; &#65; &"},
        {"&lt", "&lt"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.raw);
        // The function is checked directly and through the file reader, so both give the same
        // text.
        EXPECT_EQ(XXmlUnescape(c.raw), c.expected);
        TempFolder folder;
        // The file's root is R, so ReadConfig is given "R" in place of its default root.
        WriteRawFile(folder / "c.xml", std::string("<R>\r\n<E V=\"") + c.raw + "\"/>\r\n</R>\r\n");
        const std::vector<Element> expected = {{"E", "V", c.expected}};
        EXPECT_EQ(ReadConfig(XFileSpec((folder / "c.xml").c_str()), "R"), expected);
    }
}

TEST(XXmlFile, MalformedFiles_giveNoElementsOrFalse)
{
    // Each case gives the file's content, whether OpenRead finds the root, and the elements
    // ReadConfig recovers. A bad line is dropped while good lines after it are still read. The NUL
    // case is built with an explicit length of 30 (16 bytes for the root line, 14 for the element
    // line) so that its NUL bytes are kept. The reader passes over them and yields A, B, x.
    const struct
    {
        const char* name;
        std::string content;
        bool rootFound;
        std::vector<Element> elements;
    } cases[] = {
        {"empty file", "", false, {}},
        {"root cut off", "<School", false, {}},
        {"no root, only junk", "\x01\x02\xFF garbage\r\n", false, {}},
        {"only the end tag", "</SchoolConfig>\r\n", false, {}},
        {"value cut off inside its quotes",
         "<SchoolConfig>\r\n<UpdateDate UpdateDateValue=\"05-Ja",
         true,
         {}},
        {"value cut off after its name", "<SchoolConfig>\r\n<UpdateDate UpdateDateValue=", true, {}},
        {"attribute without a value",
         "<SchoolConfig>\r\n<A B/>\r\n<C D=\"e\"/>\r\n",
         true,
         {{"C", "D", "e"}}},
        {"quote never closed on its line",
         "<SchoolConfig>\r\n<A B=\"x/>\r\n<C D=\"e\"/>\r\n",
         true,
         {{"C", "D", "e"}}},
        {"brackets only", "<SchoolConfig>\r\n<<<>>>\r\n<\r\n<", true, {}},
        {"NUL bytes", std::string("<SchoolConfig>\r\n<A\0 B=\"\0x\"/>\r\n", 30), true, {{"A", "B", "x"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // The content goes in as a std::string, so embedded NUL bytes reach the file.
        WriteRawFile(folder / "SchoolConfig.xml", c.content);
        const XFileSpec spec((folder / "SchoolConfig.xml").c_str());
        XXmlFile xml;
        // Finding the root is checked apart from the elements, since a file can have its root and
        // still yield none.
        EXPECT_EQ(xml.OpenRead(spec, "SchoolConfig"), c.rootFound);
        EXPECT_EQ(ReadConfig(spec), c.elements);
    }
}

TEST(XXmlFile, EveryCutOfAGoodFile_readsOnlyWholeValues)
{
    TempFolder folder;
    const XFileSpec good((folder / "SchoolConfig.xml").c_str());
    const std::vector<Element> written = {
        {"GlobalFolder", "GlobalFolderValue", "/srv/a b/&c"},
        {"OverlapInDays", "OverlapValue", "7"},
        {"UpdateDateTime", "UpdateDateTimeValue", "04-Oct-2014 9:05:00"},
    };
    WriteConfig(good, written);
    const std::string bytes = ReadRawFile(folder / "SchoolConfig.xml");
    // Every prefix of the file is tried, from empty up to one byte short of the whole.
    for (std::size_t length = 0; length < bytes.size(); ++length)
    {
        SCOPED_TRACE(length);
        WriteRawFile(folder / "cut.xml", bytes.substr(0, length));
        const std::vector<Element> read = ReadConfig(XFileSpec((folder / "cut.xml").c_str()));
        // A cut file can never yield more elements than were written.
        ASSERT_LE(read.size(), written.size());
        // Only the last element read may have lost the end of its line; its value is still whole.
        for (std::size_t i = 0; i < read.size(); ++i)
            EXPECT_EQ(read[i], written[i]);
    }
}

TEST(XXmlFile, UnfinishedOrFailedWrite_leavesThePreviousFile)
{
    TempFolder folder;
    const XFileSpec spec((folder / "SchoolConfig.xml").c_str());
    WriteConfig(spec, {{"OverlapInDays", "OverlapValue", "7"}});
    const std::string previous = ReadRawFile(folder / "SchoolConfig.xml");
    {
        XXmlFile xml;
        xml.OpenWrite(spec, "SchoolConfig");
        xml.StartTag("OverlapInDays");
        xml.WriteAttribute("OverlapValue", "9");
        xml.EndStartTag(true);
        // Destroyed before CloseWrite, as when the run fails between the two.
    }
    // The earlier bytes are intact, and nothing written by the dropped writer stays in the folder.
    EXPECT_EQ(ReadRawFile(folder / "SchoolConfig.xml"), previous);
    EXPECT_EQ(FileNames(folder.Path()), std::vector<std::string>{"SchoolConfig.xml"});

    XXmlFile xml;
    xml.OpenWrite(spec, "SchoolConfig");
    // Close, unlike CloseWrite, leaves the target as it was.
    xml.Close();
    EXPECT_EQ(ReadRawFile(folder / "SchoolConfig.xml"), previous);
    EXPECT_EQ(FileNames(folder.Path()), std::vector<std::string>{"SchoolConfig.xml"});
}

TEST(XXmlFile, CloseWrite_whenTheTargetCannotBeReplaced_throws)
{
    TempFolder folder;
    const XFileSpec spec((folder / "SchoolConfig.xml").c_str());
    // A folder created under the target's name, with a file inside, means the final replace cannot
    // succeed.
    XFileSpec((folder / "SchoolConfig.xml/").c_str()).Create();
    WriteRawFile(folder / "SchoolConfig.xml/keep", "kept");
    XXmlFile xml;
    xml.OpenWrite(spec, "SchoolConfig");
    // The failed replace is reported by throwing XException. The folder and what it holds survive,
    // and no other name is left.
    EXPECT_THROW(xml.CloseWrite("SchoolConfig"), XException);
    EXPECT_EQ(ReadRawFile(folder / "SchoolConfig.xml/keep"), "kept");
    EXPECT_EQ(FileNames(folder.Path()), std::vector<std::string>{"SchoolConfig.xml"});
}

} // namespace
