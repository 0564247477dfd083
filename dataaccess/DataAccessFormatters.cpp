// The value formatters of DataAccessBase: one export text per column value. They run once per value of
// every exported row, so they write into the caller's buffer and format numbers with to_chars, which
// neither allocates nor follows the locale.
#include "dataaccess/DataAccessBase.h"

#include "foundation/XAscii.h"

#include <charconv>
#include <cmath>

namespace
{

// Room for any double in fixed notation: 309 integer digits, a sign, a point and the decimals.
constexpr std::size_t kFixedTextSize = 400;

// Writes exactly decimals digits after the point from the stack buffer, e.g. 12.5 with 2 decimals
// gives "12.50", and 2.7 with 0 decimals gives "3".
void AppendFixed(XString& out, double value, int decimals)
{
    char text[kFixedTextSize];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    out.Append(text, static_cast<std::size_t>(result.ptr - text));
}

void AppendInteger(XString& out, std::int64_t value)
{
    // XInt64ToText returns the count of characters it wrote, so only those are appended.
    char text[XInt64TextSize];
    out.Append(text, XInt64ToText(text, value));
}

void BlankIf(XString& value, const char* text)
{
    // Only an exact match blanks the value: "0" empties, while "00" or " 0" stay.
    if (value == text)
        value.Truncate(0);
}

// TAB, CR and LF become blanks; the length stays.
void BlankControls(XString& value)
{
    char* p = value.Data();
    for (std::size_t i = 0; i < value.Length(); ++i)
        if (p[i] == '\t' || p[i] == '\r' || p[i] == '\n')
            p[i] = ' ';
}

bool EqualsNoCase(const XString& value, const char* word)
{
    // XCompareNoCase gives 0 for text that is equal apart from case, so "YES" matches "yes".
    return XCompareNoCase(value.CStr(), word) == 0;
}

} // namespace

XString DataAccessBase::GetFieldIntNoZero(DataAccessField* field)
{
    // A null field gives the empty string without asking the engine; 0 becomes "" and 7 becomes
    // "7".
    XString value;
    if (!field)
        return value;
    AppendInteger(value, GetFieldInt(field));
    BlankIf(value, "0");
    return value;
}

void DataAccessBase::GetString(XString& value)
{
    value.Truncate(0);
    if (!m_currentColumn)
        return;
    GetFieldText(CurrentField(), value);
    // Trimming runs before the controls become blanks, so a control inside the text, as in "a\tb",
    // becomes a blank that stays: "a b".
    value.Trim();
    BlankControls(value);
}

void DataAccessBase::GetStringRaw(XString& value)
{
    value.Truncate(0);
    if (!m_currentColumn)
        return;
    GetFieldText(CurrentField(), value);
    // Unlike GetString, TAB, CR and LF inside the text are kept.
    value.Trim();
}

void DataAccessBase::GetStringUpper(XString& value)
{
    GetString(value);
    value.MakeUpper();
}

void DataAccessBase::GetStringQuoted(XString& value)
{
    GetString(value);
    // The quotes go on even when GetString wrote nothing, so a value without a current column is
    // two quote marks; quotes inside the text are left as they are.
    value.Insert("\"", 0);
    value += '"';
}

void DataAccessBase::GetStringNoZero(XString& value)
{
    GetString(value);
    BlankIf(value, "0");
}

void DataAccessBase::GetStringNoZeroAlt(XString& value)
{
    GetStringNoZero(value);
}

void DataAccessBase::GetStringNoNA(XString& value)
{
    GetString(value);
    BlankIf(value, "N/A");
}

void DataAccessBase::GetPhone(XString& value)
{
    // "N/A" is blanked first, and FormatPhone returns an empty input at once, so such a value logs
    // no error.
    GetStringNoNA(value);
    value = FormatPhoneForExport(value);
}

void DataAccessBase::GetStringOneLine(XString& value)
{
    // Same text as GetString, whose BlankControls already turns CR and LF into blanks.
    GetString(value);
}

void DataAccessBase::GetStringClean(XString& value)
{
    GetString(value);
}

XString DataAccessBase::BlankZero(const XString& text)
{
    return text == "0" ? XString() : text;
}

XString DataAccessBase::CleanString(const XString& text)
{
    XString clean = text;
    BlankControls(clean);
    return clean;
}

void DataAccessBase::GetCurrency(XString& value)
{
    value.Truncate(0);
    if (!m_currentColumn)
        return;
    // The sign follows the dollar mark: -3 writes "$-3.00".
    value += '$';
    AppendFixed(value, GetFieldDouble(CurrentField()), 2);
}

void DataAccessBase::GetDate(XString& value)
{
    value.Truncate(0);
    if (!m_currentColumn)
        return;
    GetFieldDate(CurrentField()).Format(m_dateFormat.CStr(), value);
}

void DataAccessBase::GetDateNo1900(DataAccessField* field, XString& value)
{
    value.Truncate(0);
    if (!field)
        field = CurrentField();
    if (!field)
        return;
    const XDate date = GetFieldDate(field);
    // Only the day two after XDate::OleZero is blanked; every other date is formatted.
    if (date.Day() != XDate::OleZero + 2)
        date.Format(m_dateFormat.CStr(), value);
}

void DataAccessBase::GetDateNo1900(XString& value)
{
    GetDateNo1900(nullptr, value);
}

void DataAccessBase::GetDateNoEmpty(DataAccessField* field, XString& value)
{
    value.Truncate(0);
    if (!field)
        field = CurrentField();
    if (!field)
        return;
    const XDate date = GetFieldDate(field);
    const int day = date.Day();
    // Four day values write nothing: 0, XDate::Empty, XDate::OleZero and the day two after it; any
    // other date is formatted.
    if (day != XDate::OleZero + 2 && day != XDate::Empty && day != 0 && day != XDate::OleZero)
        date.Format(m_dateFormat.CStr(), value);
}

void DataAccessBase::GetDateNoEmpty(XString& value)
{
    GetDateNoEmpty(nullptr, value);
}

void DataAccessBase::GetDateNoZero(XString& value)
{
    GetDate(value);
    BlankIf(value, "0");
}

void DataAccessBase::GetTime(XString& value)
{
    value.Truncate(0);
    if (!m_currentColumn)
        return;
    GetFieldTime(CurrentField()).Format(m_timeFormat.CStr(), value);
}

void DataAccessBase::GetDateTime(XString& value)
{
    value.Truncate(0);
    if (!m_currentColumn)
        return;
    // Unlike the other date formatters, this one assigns a new string rather than formatting into
    // value.
    value = GetFieldDateTime(CurrentField()).Format(m_dateTimeFormat);
}

void DataAccessBase::GetDateTimeAsDate(XString& value)
{
    value.Truncate(0);
    if (!m_currentColumn)
        return;
    GetFieldDateTime(CurrentField()).Date().Format(m_dateFormat.CStr(), value);
}

void DataAccessBase::GetInt(XString& value)
{
    value.Truncate(0);
    if (!m_currentColumn)
        return;
    AppendInteger(value, GetFieldInt(CurrentField()));
}

void DataAccessBase::GetIntNoZero(XString& value)
{
    GetInt(value);
    BlankIf(value, "0");
}

bool DataAccessBase::GetBool(DataAccessField* field)
{
    if (!field)
        field = CurrentField();
    // With neither the given nor a current field, the result is false without calling
    // GetFieldBool.
    return field && GetFieldBool(field);
}

void DataAccessBase::GetYesNo(XString& value)
{
    value = YesNo(GetBool(nullptr));
}

void DataAccessBase::GetNoYes(XString& value)
{
    // With no field at all this writes "Yes", since the false of GetBool is negated.
    value = YesNo(!GetBool(nullptr));
}

void DataAccessBase::GetNoYes(DataAccessField* field, XString& value)
{
    // There is no fallback to the current field here: a null field writes "Yes".
    value = YesNo(!(field && GetFieldBool(field)));
}

void DataAccessBase::GetYesBlank(XString& value)
{
    value.Truncate(0);
    if (!m_currentColumn)
        return;
    GetYesBlank(CurrentField(), value);
}

void DataAccessBase::GetYesBlank(DataAccessField* field, XString& value)
{
    value = YesBlank(GetFieldBool(field));
}

void DataAccessBase::GetOneZero(XString& value)
{
    value = GetBool(nullptr) ? "1" : "0";
}

void DataAccessBase::GetYesNoAsOneZero(XString& value)
{
    GetString(value);
    // Empty, "1" and "0" pass unchanged; "y" or "yes" in any case become "1", "n" or "no" become
    // "0", and anything else, such as "maybe", is emptied.
    if (value.IsEmpty() || value == "1" || value == "0")
        return;
    if (EqualsNoCase(value, "yes") || EqualsNoCase(value, "y"))
        value = "1";
    else if (EqualsNoCase(value, "no") || EqualsNoCase(value, "n"))
        value = "0";
    else
        value.Truncate(0);
}

bool DataAccessBase::GetYesNoAsBool()
{
    XString value;
    GetString(value);
    // True only for "1" or yes/y in any case; "0", empty and any other text read as false.
    return value == "1" || EqualsNoCase(value, "yes") || EqualsNoCase(value, "y");
}

void DataAccessBase::GetDoubleAsInt(XString& value)
{
    value.Truncate(0);
    if (!m_currentColumn)
        return;
    // trunc drops the fraction toward zero, so 3.9 writes "3" and -3.9 writes "-3".
    const double number = std::trunc(GetFieldDouble(CurrentField()));
    // Out of the integer range (or not a number) the value saturates rather than overflowing.
    const std::int64_t whole = std::isnan(number)  ? 0
                               : number >= 9.2e18  ? INT64_MAX
                               : number <= -9.2e18 ? INT64_MIN
                                                   : static_cast<std::int64_t>(number);
    AppendInteger(value, whole);
}

void DataAccessBase::GetFloat(XString& value)
{
    value.Truncate(0);
    if (!m_currentColumn)
        return;
    // Six decimals, so 1.5 writes "1.500000".
    AppendFixed(value, GetFieldFloat(CurrentField()), 6);
}

void DataAccessBase::GetFloatRounded(DataAccessField* field, XString& value)
{
    value.Truncate(0);
    if (!field)
        field = CurrentField();
    if (!field)
        return;
    // Zero decimals round to the nearest whole number: 2.7 writes "3".
    AppendFixed(value, GetFieldFloat(field), 0);
}

void DataAccessBase::GetFloatRounded(XString& value)
{
    GetFloatRounded(nullptr, value);
}

void DataAccessBase::GetFloatRoundedAlt(DataAccessField* field, XString& value)
{
    GetFloatRounded(field, value);
}

void DataAccessBase::GetCategory(XString& value)
{
    GetString(value);
    // A match in any case is written as the lower-case word, e.g. "Lunch" becomes "lunch"; any
    // other text is left as GetString wrote it.
    for (const char* category : {"activity", "athletic", "class", "enrollment", "lunch", "transit"})
    {
        if (EqualsNoCase(value, category))
        {
            value = category;
            return;
        }
    }
}

void DataAccessBase::GetGsString(XString& value)
{
    GetString(value);
    // The prefix is added even to an empty value, which then reads "gs_".
    value.Insert("gs_", 0);
}
