// The relationship categories and the text normalisers of DataAccessBase: phone layouts and the
// attendance-code clean-up.
#include "dataaccess/DataAccessBase.h"

#include <memory>

void DataAccessBase::InitRelationships()
{
    // The words are upper case because MapRelationship upper-cases and strips its input before the
    // lookup, so "Dr." reaches "DR" once the point is removed.
    static constexpr const char* kPairs[][2] = {
        {"MOTHER", "Family"},      {"MOM", "Family"},        {"FATHER", "Family"},      {"DAD", "Family"},
        {"BROTHER", "Family"},     {"SISTER", "Family"},     {"AUNT", "Family"},        {"UNCLE", "Family"},
        {"GRANDMOTHER", "Family"}, {"GRANDMA", "Family"},    {"GRANDFATHER", "Family"}, {"GRANDPA", "Family"},
        {"PARTNER", "Family"},     {"DOCTOR", "Health"},     {"DENTIST", "Health"},     {"DR", "Health"},
        {"EMERGENCY", "Emergency"}, {"GUARDIAN", "Emergency"},
    };
    for (const auto& pair : kPairs)
    {
        // The pair is released only after Add returns, so a throwing Add still frees it; once
        // added, m_relationships owns it.
        auto item = std::make_unique<StringPair>(pair[0], pair[1]);
        m_relationships.Add(item.get());
        item.release();
    }
}

XString DataAccessBase::MapRelationship(XString text)
{
    text.MakeUpper();
    // "'S" goes before the symbol ranges remove the apostrophe, so "Mother's" becomes "MOTHER",
    // not "MOTHERS".
    text.RemoveAll("'S");
    // These code ranges drop blanks, digits and punctuation, so "Grand-Mother" and "Grand Mother"
    // both become "GRANDMOTHER".
    text.RemoveRange(0x20, 0x40);
    text.RemoveRange(0x5B, 0x60);
    text.RemoveRange(0x7B, 0x7E);
    // STEP is removed after the symbols, so "Step-Father" first becomes "STEPFATHER" and then
    // "FATHER", which maps to Family.
    text.RemoveAll("STEP");
    const StringPair key(text, XString());
    const StringPair* found = m_relationships.Search(&key);
    // A word without an entry, such as "Neighbor", maps to Contact.
    return found ? found->m_value : XString("Contact");
}

XString DataAccessBase::FormatPhoneForExport(const XString& text) const
{
    XString error;
    XString formatted = FormatPhone(text, error);
    // Only a failed layout fills error; the text is returned either way.
    if (!error.IsEmpty())
        PutLog(7, error, "");
    return formatted;
}

XString FormatPhone(const XString& text, XString& error)
{
    error = XString();
    if (text.IsEmpty())
        return text;

    XString number = text;
    // Brackets, blanks and hyphens go first, so "(555) 123-4567" is counted as the ten digits
    // "5551234567".
    number.RemoveChars("() -");

    XString extension;
    const char* marker = number.Search("ext");
    if (!marker)
        marker = number.Search("Ext");
    std::size_t markerLength = 3;
    if (!marker)
    {
        // Without "ext" or "Ext", the first lower-case x marks the extension: "5551234567x12"
        // gives the extension "12" and the number "5551234567".
        const std::size_t x = number.Find('x');
        marker = x < number.Length() ? number.PtrAt(x) : nullptr;
        markerLength = 1;
    }
    if (marker)
    {
        const std::size_t at = static_cast<std::size_t>(marker - number.CStr());
        extension = number.Mid(at + markerLength);
        number.RemoveAll(number.Mid(at));
    }

    // Insertion points counted from the left, rightmost first; a null text ends the list.
    struct Layout
    {
        std::size_t digits;
        struct
        {
            const char* text;
            std::size_t at;
        } inserts[4];
    };
    static constexpr Layout kLayouts[] = {
        {7, {{"-", 3}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}}},
        {8, {{nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}}},
        {9, {{nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}}},
        {10, {{"-", 6}, {" ", 3}, {nullptr, 0}, {nullptr, 0}}},
        {11, {{"-", 7}, {"-", 4}, {"-", 1}, {"+", 0}}},
        {12, {{"-", 8}, {" ", 5}, {" ", 2}, {"+", 0}}},
        {13, {{"-", 9}, {" ", 6}, {" ", 3}, {"+", 0}}},
        {14, {{"-", 10}, {" ", 7}, {" ", 4}, {"+", 0}}},
    };
    const Layout* layout = nullptr;
    // A number with anything but digits, or with a digit count outside 7 to 14, has no layout.
    if (number.IsDigits())
        for (const Layout& candidate : kLayouts)
            if (candidate.digits == number.Length())
                layout = &candidate;

    if (!layout)
    {
        error = "Phone number: " + text +
                ", cannot parse into right format.  This means that the phone number in your database is not "
                "in phone number format.";
        // The input already holds its extension; appending it again would double it.
        return text;
    }
    // Inserting the rightmost first keeps the earlier positions valid: the eleven digits
    // "15551234567" become "1555123-4567", then "1555-123-4567", then "1-555-123-4567", then
    // "+1-555-123-4567".
    for (const auto& insert : layout->inserts)
        if (insert.text)
            number.Insert(insert.text, insert.at);
    return JoinWithSeparator(number, extension, " x");
}

XString RemoveLettersAndSymbols(const XString& text)
{
    XString result = text;
    result.RemoveChars("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!@#$%^&*()-+=|\\{}[]~` ");
    return result;
}
