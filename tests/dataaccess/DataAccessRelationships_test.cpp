// Relationship categories, phone layouts and the attendance-code clean-up.
#include "DataAccessTask_support.h"

#include <gtest/gtest.h>

// The cases show that case, possessives, hyphens, spaces, brackets and underscores do not change
// the match, so "Grandma's" and "[Dad]" are Family. "Emergency Contact" maps to Contact while
// "EMERGENCY" alone maps to Emergency. Empty text and digits fall to Contact.
TEST(DataAccessRelationships, MapRelationship_foldsTheTextToOneOfFourCategories)
{
    DataAccessTask task;
    struct Case
    {
        const char* text;
        const char* category;
    };
    const Case cases[] = {
        {"Mother", "Family"},        {"Step-Father", "Family"},   {"Grand Mother", "Family"},
        {"Grandma's", "Family"},     {"STEPMOTHER'S", "Family"},  {"stepsister", "Family"},
        {"Partner", "Family"},       {"Dr.", "Health"},           {"Dentist", "Health"},
        {"guardian", "Emergency"},   {"Emergency Contact", "Contact"},
        {"EMERGENCY", "Emergency"},  {"Neighbour", "Contact"},    {"Aunt & Uncle", "Contact"},
        {"123 456", "Contact"},      {"", "Contact"},             {"[Dad]", "Family"},
        {"Mom_{2}", "Family"},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(std::string(task.MapRelationship(row.text).CStr()), row.category);
    }
}

// The layout follows the digit count. Seven digits give "555-1234", ten give "555 123-4567",
// eleven with a leading 1 give "+1-555-123-4567", and twelve to fourteen get a country prefix of
// one to four digits. Eight and nine digits are joined unchanged. Six or fifteen digits, dots or
// no digits leave the input as it is and fill the message.
TEST(DataAccessRelationships, FormatPhone_laysTheDigitsOutByTheirCount)
{
    const std::string error = "cannot parse into right format.  This means that the phone number in your database "
                              "is not in phone number format.";
    struct Case
    {
        const char* text;
        const char* formatted;
        bool failed;
    };
    const Case cases[] = {
        {"(555) 123-4567", "555 123-4567", false},
        {"555-1234 x12", "555-1234 x12", false},
        {"555 1234 ext 9", "555-1234 x9", false},
        {"555 1234 Ext 9", "555-1234 x9", false},
        {"5551234 ext 1-2", "555-1234 x12", false},
        {"1234 5678", "12345678", false},
        {"123456789", "123456789", false},
        {"15551234567", "+1-555-123-4567", false},
        {"441234567890", "+44 123 456-7890", false},
        {"3531234567890", "+353 123 456-7890", false},
        {"12341234567890", "+1234 123 456-7890", false},
        {"", "", false},
        {"call home", "call home", true},
        {"555.123.4567", "555.123.4567", true},
        {"123456", "123456", true},
        {"123456789012345", "123456789012345", true},
        // The input of an unusable number already holds its extension; it is not appended a second time.
        {"55 x12", "55 x12", true},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.text);
        // Starts non-empty so that each success case proves FormatPhone empties the message.
        XString message = "left over";
        EXPECT_EQ(std::string(FormatPhone(row.text, message).CStr()), row.formatted);
        if (row.failed)
            EXPECT_EQ(std::string(message.CStr()), "Phone number: " + std::string(row.text) + ", " + error);
        else
            EXPECT_TRUE(message.IsEmpty());
    }
}

// An unusable number is returned unchanged and logged once at level 7 with an empty method name.
// The logged text starts like FormatPhone's message. A usable number logs nothing.
TEST(DataAccessRelationships, FormatPhoneForExport_logsAnUnusableNumberAtLevelSeven)
{
    DataAccessTask task;
    EXPECT_EQ(task.FormatPhoneForExport("555-1234"), "555-1234");
    EXPECT_TRUE(task.Log().empty());
    EXPECT_EQ(task.FormatPhoneForExport("call home"), "call home");
    const std::vector<LogEntry> log = task.Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].level, 7);
    EXPECT_EQ(log[0].method, "");
    EXPECT_EQ(log[0].message.rfind("Phone number: call home, cannot parse into right format.", 0), 0u);
}

// ASCII letters and the symbols in the second case are dropped. Digits, the punctuation . , / : ;
// < > ? " ' _ and non-ASCII bytes such as 0xE9 are kept.
TEST(DataAccessRelationships, RemoveLettersAndSymbols_keepsDigitsAndTheOtherPunctuation)
{
    struct Case
    {
        const char* text;
        const char* kept;
    };
    const Case cases[] = {
        {"A1-b2 (3)", "123"},
        {"!@#$%^&*()-+=|\\{}[]~` xyzXYZ", ""},
        {".,/:;<>?\"'_9", ".,/:;<>?\"'_9"},
        {"T\xE9", "\xE9"},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(std::string(RemoveLettersAndSymbols(row.text).CStr()), row.kept);
    }
}

// The base accepts every student ID, including an empty one. CompareByKey orders pairs by their
// first text only, so a and c compare equal although their second texts differ.
TEST(DataAccessRelationships, TheBaseKeepsTheSmallRulesOfTheRun)
{
    DataAccessTask task;
    EXPECT_TRUE(task.IncludeStudent(""));
    EXPECT_TRUE(task.IncludeStudent("S0001"));
    StringPair a("DAD", "x"), b("MOM", "y"), c("DAD", "z");
    EXPECT_LT(CompareByKey(&a, &b), 0);
    EXPECT_GT(CompareByKey(&b, &a), 0);
    EXPECT_EQ(CompareByKey(&a, &c), 0);
}
