/*
 * Checks that XException keeps its message, numeric code and optional detail, that a null message
 * reads back as an empty string, and that XRaiseError formats printf-style text, throws with the
 * given code and keeps at most the first 1024 bytes of the formatted message.
 */
#include "foundation/XException.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The database layer fills the detail; this stands in for it.
class DetailedError : public XException
{
public:
    DetailedError(const char* message, int code, std::string detail) : XException(message, code)
    {
        SetDetail(std::move(detail));
    }
};

} // namespace

TEST(XException, carriesMessageCodeAndDetailThroughCopies)
{
    const XException plain("plain", 53);
    EXPECT_STREQ(plain.what(), "plain");
    EXPECT_EQ(plain.Code(), 53);
    EXPECT_EQ(plain.Detail(), nullptr);

    const XException nullMessage(static_cast<const char*>(nullptr), 0);
    EXPECT_STREQ(nullMessage.what(), "");

    // The copy is assigned inside an inner scope so the source object is destroyed before the
    // checks; the copied message and detail must outlive it.
    XException copy("placeholder", 0);
    {
        const DetailedError original("Sql Error", 5, "database is locked");
        copy = original;
    }
    EXPECT_STREQ(copy.what(), "Sql Error");
    EXPECT_EQ(copy.Code(), 5);
    ASSERT_NE(copy.Detail(), nullptr);
    EXPECT_STREQ(copy.Detail(), "database is locked");
}

TEST(XException, raiseError_formatsAndThrowsWithTheCode)
{
    try
    {
        XRaiseError(13, "Could not open file ( %d ): %s", 13, "/x/y");
        FAIL() << "no exception";
    }
    catch (const std::exception& error) // every catch site may also see it as a standard exception
    {
        const auto* raised = dynamic_cast<const XException*>(&error);
        ASSERT_NE(raised, nullptr);
        EXPECT_STREQ(raised->what(), "Could not open file ( 13 ): /x/y");
        EXPECT_EQ(raised->Code(), 13);
    }
}

TEST(XException, raiseError_keepsTheFirst1024Bytes)
{
    struct Row
    {
        std::size_t length;
        std::size_t kept;
    };
    // Lengths straddle the limit: 1023 and 1024 come back whole, while 1025 and 2000 are both cut
    // to 1024 bytes.
    const Row rows[] = {{1023, 1023}, {1024, 1024}, {1025, 1024}, {2000, 1024}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.length);
        std::string text(row.length, 'm');
        // A different first byte shows that the kept bytes come from the start of the text, not
        // from its end.
        text[0] = 'A';
        try
        {
            XRaiseError(0, "%s", text.c_str());
        }
        catch (const XException& error)
        {
            EXPECT_EQ(std::string(error.what()), text.substr(0, row.kept));
        }
    }
}
