// ODBCDataAccess: the values of the current row, read through the recordset's fields and converted from
// their VARIANTs.
#include "dataaccess/ODBCDataAccess.h"

#include "dataaccess/ODBCField.h"
#include "platform/ado/ComError.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <typeinfo>

using namespace platform::ado;

namespace
{

// For this kind every reader returns its fallback without touching the recordset.
constexpr int kXBase = 2;
// Oracle over ODBC: its integers arrive as negative decimals of scale 0.
constexpr int kOracleOdbc = 11;

// The decimal's value from the low 64 bits of its mantissa, as the converters read it.
double DecimalValue(const Decimal& decimal)
{
    // Example: lo64 12345 with scale 2 gives 123.45; the sign is applied after the division.
    const double value = static_cast<double>(decimal.lo64) / std::pow(10.0, decimal.scale);
    return decimal.negative() ? -value : value;
}

// A whole number from a real one: toward zero, saturating outside the 64-bit range, 0 for NaN.
std::int64_t Truncate(double value)
{
    // NaN is handled first because converting it to an integer type is undefined.
    if (std::isnan(value))
        return 0;
    const double whole = std::trunc(value);
    // 9.2e18 lies just under the int64 maximum of about 9.223e18, so any whole value at or past it
    // saturates instead of overflowing the cast.
    if (whole >= 9.2e18)
        return std::numeric_limits<std::int64_t>::max();
    if (whole <= -9.2e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(whole);
}

// The low 32 bits, as a C cast to int keeps them.
int Low32(std::uint64_t value)
{
    // Example: 0x100000005 gives 5, and 0xFFFFFFFF gives -1.
    return static_cast<int>(static_cast<std::uint32_t>(value));
}

// "%.4f", then trailing zeros and a trailing point removed: 3.14159 gives 3.1416, 100.0 gives 100.
void AppendReal(XString& out, double value)
{
    // Fixed notation of the largest double needs over 300 digits, hence the large buffer.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4);
    char* end = result.ptr;
    // Zeros are stripped only back to the point, so 100 becomes "100.0000", then "100.", then
    // "100" with its own zeros kept.
    while (end > text && end[-1] == '0')
        --end;
    if (end > text && end[-1] == '.')
        --end;
    out.Append(text, static_cast<std::size_t>(end - text));
}

void AppendInteger(XString& out, std::int64_t value)
{
    char text[XInt64TextSize];
    // XInt64ToText returns the number of characters written.
    out.Append(text, XInt64ToText(text, value));
}

void AppendUnsigned(XString& out, std::uint64_t value)
{
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.Append(text, static_cast<std::size_t>(result.ptr - text));
}

bool IsSignedInteger(std::uint16_t vt)
{
    return vt == VT_I1 || vt == VT_I2 || vt == VT_I4 || vt == VT_INT || vt == VT_I8;
}

bool IsUnsignedInteger(std::uint16_t vt)
{
    return vt == VT_UI1 || vt == VT_UI2 || vt == VT_UI4 || vt == VT_UI8 || vt == VT_UINT;
}

// The date and the time of a VT_DATE from its exact parts; 1899-12-30 00:00:00 (OLE date 0.0) is empty in both.
XDateTime ToDateTime(const DateTime& value)
{
    // Milliseconds rounded to the nearest, kept within the second's day.
    std::int64_t milliseconds = ((value.hour * 60LL + value.minute) * 60LL + value.second) * 1000LL +
                                (value.nanosecond + 500000U) / 1000000U;
    // Example: 23:59:59 with 999.6 ms of nanoseconds rounds to 86400000, which is clamped to
    // 86399999 so the time stays within the same day.
    if (milliseconds >= XTime::MillisecondsPerDay)
        milliseconds = XTime::MillisecondsPerDay - 1;
    // The test uses the rounded milliseconds, so a value within half a millisecond of midnight on
    // that date also counts as empty.
    if (value.year == 1899 && value.month == 12 && value.day == 30 && milliseconds == 0)
        return XDateTime();
    XDate date;
    date.SetYMD(value.year, value.month, value.day);
    return XDateTime(date, XTime(static_cast<int>(milliseconds)));
}

XDateTime DateTimeOf(const Variant& value)
{
    // Any other variant, null and text included, gives an empty XDateTime.
    return value.vt() == VT_DATE ? ToDateTime(value.dateValue()) : XDateTime();
}

} // namespace

std::optional<Field> ODBCDataAccess::GetADOField(DataAccessField* field)
{
    // The checked downcast, read for every value: ODBCField is final, so comparing the type is enough and
    // costs far less than a dynamic_cast.
    auto* odbcField = field && typeid(*field) == typeid(ODBCField) ? static_cast<ODBCField*>(field) : nullptr;
    // Without an ODBCField, for the XBase kind or without an open query there is no ADO field.
    if (!odbcField || m_databaseType == kXBase || !m_recordset)
        return std::nullopt;
    const FieldList fields = m_recordset->Fields();
    // kFieldsByName looks the column up by its name; otherwise the field's stored ordinal is used.
    if (m_dataAccessOptions & kFieldsByName)
        return fields.Item(odbcField->GetName().View());
    return fields.Item(odbcField->GetOrdinal());
}

template <typename Result, typename Convert>
Result ODBCDataAccess::ReadField(DataAccessField* field, Result fallback, Convert convert)
{
    if (!field || m_databaseType == kXBase)
        return fallback;
    // The lookup sits outside the try, so only errors raised inside convert are turned into the
    // field-status exception.
    const std::optional<Field> adoField = GetADOField(field);
    if (!adoField)
        return fallback;
    try
    {
        return convert(*adoField);
    }
    catch (const ComError& error)
    {
        throw MakeFieldStatusException(*adoField, error);
    }
}

int ODBCDataAccess::GetFieldCount()
{
    if (m_databaseType == kXBase || !m_recordset)
        return 0;
    try
    {
        // A COM error here becomes MakeComException; GetFieldName and GetFieldTypeName do not
        // catch theirs.
        return static_cast<int>(m_recordset->Fields().Count());
    }
    catch (const ComError& error)
    {
        throw MakeComException(error);
    }
}

XString ODBCDataAccess::GetFieldName(int ordinal)
{
    if (m_databaseType == kXBase || !m_recordset)
        return XString();
    // Any COM error of Item, such as for an ordinal outside the field list, passes to the caller.
    return XString(m_recordset->Fields().Item(ordinal).Name());
}

XString ODBCDataAccess::GetFieldTypeName(int ordinal)
{
    if (m_databaseType == kXBase || !m_recordset)
        return XString();
    return AdoTypeName(m_recordset->Fields().Item(ordinal).Type());
}

const char* ODBCDataAccess::AdoTypeName(int type)
{
    struct Entry
    {
        int type;
        const char* name;
    };
    static constexpr Entry kNames[] = {
        {0, "Empty"},         {2, "SmallInt"},         {3, "Integer"},          {4, "Single"},
        {5, "Double"},        {6, "Currency"},         {7, "Date"},             {8, "BSTR"},
        {9, "Dispatch"},      {10, "Error"},           {11, "Boolean"},         {12, "Variant"},
        {13, "Unknown"},      {14, "Decimal"},         {16, "TinyInt"},         {17, "UnsignedTinyInt"},
        {18, "UnsignedSmallInt"}, {19, "UnsignedInt"}, {20, "Big Int"},         {21, "UnsignedBigInt"},
        {64, "File Time"},    {72, "GUID"},            {128, "Binary"},         {129, "Char"},
        {130, "WChar"},       {131, "Numeric"},        {132, "User Defined"},   {133, "DBDate"},
        {134, "DBTime"},      {135, "DBTimeStamp"},    {136, "Chapter"},        {138, "Prop Variant"},
        {139, "Var Numeric"}, {200, "VarChar"},        {201, "LongVarChar"},    {202, "VarWChar"},
        {203, "LongVarWChar"}, {204, "VarBinary"},     {205, "LongVarBinary"},  {8192, "Array"},
    };
    // Only an exact match of the type value returns a name; any other value gives "UNKNOWN!".
    for (const Entry& entry : kNames)
        if (entry.type == type)
            return entry.name;
    return "UNKNOWN!";
}

void ODBCDataAccess::GetFieldString(DataAccessField* field, XString& out)
{
    // Emptied first, so the null, XBase and no-field cases leave out empty; the lambda returns 0
    // only to give ReadField a result type.
    out.Truncate(0);
    ReadField(field, 0, [&](const Field& adoField) {
        TranslateString(adoField.Value(), out);
        return 0;
    });
}

void ODBCDataAccess::GetFieldText(DataAccessField* field, XString& out)
{
    out.Truncate(0);
    ReadField(field, 0, [&](const Field& adoField) {
        const Variant& value = adoField.Value();
        // Text, the most common value, is copied once, trimmed and without its TABs on the way.
        if (value.vt() == VT_BSTR)
        {
            out.AssignTrimmedWithout(value.text().data(), value.text().size(), '\t');
            return 0;
        }
        TranslateString(value, out);
        out.Trim();
        // Find returns Length when there is no TAB, so RemoveChars runs only when one is present.
        if (out.Find('\t') != out.Length())
            out.RemoveChars("\t");
        return 0;
    });
}

XString ODBCDataAccess::GetFieldTextClean(DataAccessField* field)
{
    XString text = GetFieldText(field);
    // Line breaks and TABs become spaces, so the value stays on one line.
    text.Trim();
    text.Replace('\r', ' ');
    text.Replace('\n', ' ');
    text.Replace('\t', ' ');
    return text;
}

XString ODBCDataAccess::GetFieldTextNoZero(DataAccessField* field)
{
    XString text = GetFieldText(field);
    // Only the exact text "0" is dropped; "0.0" stays.
    return text == "0" ? XString() : text;
}

XString ODBCDataAccess::GetFieldTextNoNA(DataAccessField* field)
{
    XString text = GetFieldText(field);
    // Only the exact text "N/A" is dropped.
    return text == "N/A" ? XString() : text;
}

XString ODBCDataAccess::GetFieldTextCleanNoZero(DataAccessField* field)
{
    XString text = GetFieldTextClean(field);
    text.Trim();
    return text == "0" ? XString() : text;
}

XDataBlock ODBCDataAccess::GetFieldByteArray(DataAccessField* field)
{
    XDataBlock block(50);
    // The empty block is returned for a null field, the XBase kind and a field that cannot be
    // found.
    if (!field || m_databaseType == kXBase)
        return block;
    const std::optional<Field> adoField = GetADOField(field);
    if (!adoField)
        return block;
    try
    {
        // The whole value, as a GetChunk of ActualSize bytes gives it for a long field, read in place: a chunk
        // would be one more copy of a photo that may be megabytes long.
        const Variant* value = nullptr;
        try
        {
            // A value that cannot be read is logged at level 8 and gives the empty block instead
            // of an exception.
            value = &adoField->Value();
        }
        catch (...)
        {
            PutLog(8, "Could not read ByteArray Field value from " + XString(adoField->Name()), "");
            return block;
        }
        // A COM error of ActualSize is caught below and becomes the field-status exception.
        const auto size = static_cast<std::size_t>(adoField->ActualSize());
        // The copy is the smaller of ActualSize and the variant's own length, so it never reads
        // past the end of either; variants that are neither arrays nor text give the empty block.
        if (value->isArray())
        {
            const std::vector<std::uint8_t>& bytes = value->bytes();
            block = XDataBlock(bytes.data(), std::min(size, bytes.size()), 50);
        }
        else if (value->vt() == VT_BSTR)
        {
            const std::string& text = value->text();
            block = XDataBlock(text.data(), std::min(size, text.size()), 50);
        }
        return block;
    }
    catch (const ComError& error)
    {
        throw MakeFieldStatusException(*adoField, error);
    }
}

XDateTime ODBCDataAccess::GetFieldDateTime(DataAccessField* field)
{
    return ReadField(field, XDateTime(), [](const Field& adoField) {
        // A date the driver could not deliver (out of range) reads as no date.
        if (adoField.Status() == adFieldDataOverflow)
            return XDateTime();
        return DateTimeOf(adoField.Value());
    });
}

XDate ODBCDataAccess::GetFieldDate(DataAccessField* field)
{
    // The date and the time each read the field again through GetFieldDateTime.
    return GetFieldDateTime(field).Date();
}

XTime ODBCDataAccess::GetFieldTime(DataAccessField* field)
{
    return GetFieldDateTime(field).Time();
}

XDate ODBCDataAccess::GetFieldDateNo1900(DataAccessField* field)
{
    const XDate date = GetFieldDate(field);
    return date.Day() == XDate::OleZero + 2 ? XDate() : date;
}

int ODBCDataAccess::GetFieldInt(DataAccessField* field)
{
    // These readers return 0, 0.0 or false for a null field, the XBase kind or a missing ADO
    // field; a null value matches no converter branch and gives the same.
    return ReadField(field, 0, [this](const Field& adoField) { return TranslateInt(adoField.Value()); });
}

int ODBCDataAccess::GetFieldInt64(DataAccessField* field)
{
    return ReadField(field, 0, [this](const Field& adoField) { return TranslateInt64(adoField.Value()); });
}

float ODBCDataAccess::GetFieldFloat(DataAccessField* field)
{
    return ReadField(field, 0.0F, [this](const Field& adoField) { return TranslateFloat(adoField.Value()); });
}

double ODBCDataAccess::GetFieldDouble(DataAccessField* field)
{
    return ReadField(field, 0.0, [this](const Field& adoField) { return TranslateDouble(adoField.Value()); });
}

bool ODBCDataAccess::GetFieldBool(DataAccessField* field)
{
    return ReadField(field, false, [this](const Field& adoField) { return TranslateBool(adoField.Value()); });
}

XString ODBCDataAccess::GetFieldOneZero(DataAccessField* field)
{
    // A null field gives an empty text, but the XBase kind or a missing ADO field gives "0",
    // because GetFieldBool falls back to false.
    if (!field)
        return XString();
    return GetFieldBool(field) ? "1" : "0";
}

bool ODBCDataAccess::IsFieldNull(DataAccessField* field)
{
    // A null field counts as null, while the XBase kind or a missing ADO field gives false,
    // ReadField's fallback.
    if (!field)
        return true;
    return ReadField(field, false, [](const Field& adoField) { return adoField.Value().isNull(); });
}

// The converters. Oracle over ODBC (kind 11) delivers integers as negative decimals of scale 0; those are
// read as ints first, as the platform's type change did.
namespace
{

std::optional<std::int32_t> OracleInteger(const Variant& value)
{
    if (value.vt() != VT_DECIMAL)
        return std::nullopt;
    const Decimal& decimal = value.decimalValue();
    // Accepted only when the decimal has scale 0, is negative and fits in 32 bits: lo64 at most
    // 0x80000000, so the lowest result is -2147483648. Example: lo64 42 gives -42. Other decimals
    // take the general path.
    if (decimal.scale != 0 || !decimal.negative() || decimal.hi32 != 0 || decimal.lo64 > 0x80000000ULL)
        return std::nullopt;
    // The negation is done in 64 bits, so 0x80000000 does not overflow before the narrowing.
    return static_cast<std::int32_t>(-static_cast<std::int64_t>(decimal.lo64));
}

} // namespace

void ODBCDataAccess::TranslateString(const Variant& value, XString& out) const
{
    out.Truncate(0);
    const std::uint16_t vt = value.vt();
    if (m_databaseType == kOracleOdbc)
    {
        // Checked before the general branches; every value taken this way logs a level-4 line.
        if (const auto integer = OracleInteger(value))
        {
            PutLog(4, "Possibly wrong type trying as Int", "ODBCDataAccess::TranslateInt");
            AppendInteger(out, *integer);
            return;
        }
    }
    if (IsSignedInteger(vt))
        AppendInteger(out, value.signedValue());
    else if (IsUnsignedInteger(vt))
        AppendUnsigned(out, value.unsignedValue());
    else if (vt == VT_R4 || vt == VT_R8)
        AppendReal(out, value.realValue());
    else if (vt == VT_CY)
        AppendReal(out, static_cast<double>(value.signedValue()) / 10000.0);
    else if (vt == VT_DECIMAL)
        AppendReal(out, DecimalValue(value.decimalValue()));
    else if (vt == VT_DATE)
        out = ToDateTime(value.dateValue()).Format("YYYY/MM/DD HH:NN:SS");
    else if (vt == VT_BSTR)
        out.Assign(value.text().data(), value.text().size());
    else if (vt == VT_BOOL)
        out = value.boolValue() ? "True" : "False";
}

int ODBCDataAccess::TranslateInt(const Variant& value) const
{
    const std::uint16_t vt = value.vt();
    if (m_databaseType == kOracleOdbc)
    {
        if (const auto integer = OracleInteger(value))
        {
            PutLog(4, "Possibly wrong type trying as Int", "ODBCDataAccess::TranslateInt");
            return *integer;
        }
    }
    // Example: a VT_I8 of 5000000000 keeps its low 32 bits and gives 705032704.
    if (IsSignedInteger(vt))
        return Low32(static_cast<std::uint64_t>(value.signedValue()));
    if (IsUnsignedInteger(vt))
        return Low32(value.unsignedValue());
    // Truncation is toward zero: 3.9 gives 3 and -3.9 gives -3.
    if (vt == VT_R4 || vt == VT_R8)
        return Low32(static_cast<std::uint64_t>(Truncate(value.realValue())));
    if (vt == VT_DECIMAL)
        return Low32(static_cast<std::uint64_t>(Truncate(DecimalValue(value.decimalValue()))));
    if (vt == VT_BSTR)
    {
        const XString text(value.text());
        // Text that fails IsDigits gives 0 instead of a partial number.
        return text.IsDigits() ? text.ToInt() : 0;
    }
    if (vt == VT_BOOL)
        return value.boolValue() ? 1 : 0;
    return 0;
}

int ODBCDataAccess::TranslateInt64(const Variant& value) const
{
    // The same reading: a decimal or 64-bit value keeps its low 32 bits.
    return TranslateInt(value);
}

double ODBCDataAccess::TranslateDouble(const Variant& value) const
{
    const std::uint16_t vt = value.vt();
    if (m_databaseType == kOracleOdbc)
    {
        if (const auto integer = OracleInteger(value))
        {
            PutLog(4, "Possibly wrong type trying as Int", "ODBCDataAccess::TranslateInt");
            return *integer;
        }
    }
    if (IsSignedInteger(vt))
        return static_cast<double>(value.signedValue());
    if (IsUnsignedInteger(vt))
        return static_cast<double>(value.unsignedValue());
    if (vt == VT_R4 || vt == VT_R8)
        return value.realValue();
    // Unlike TranslateInt, this converter scales currency to its value.
    if (vt == VT_CY)
        return static_cast<double>(value.signedValue()) / 10000.0;
    if (vt == VT_DECIMAL)
        return DecimalValue(value.decimalValue());
    if (vt == VT_BSTR)
    {
        const XString text(value.text());
        return text.IsNumber() ? text.ToDouble() : 0.0;
    }
    if (vt == VT_BOOL)
        return value.boolValue() ? 1.0 : 0.0;
    return 0.0;
}

float ODBCDataAccess::TranslateFloat(const Variant& value) const
{
    if (value.vt() == VT_CY)
        return 0.0F;
    if (value.vt() == VT_BSTR)
    {
        const XString text(value.text());
        return text.IsNumber() ? text.ToFloat() : 0.0F;
    }
    // Every other kind is narrowed from the double reading, Oracle integers included.
    return static_cast<float>(TranslateDouble(value));
}

bool ODBCDataAccess::TranslateBool(const Variant& value) const
{
    // This converter has no Oracle branch: an Oracle integer decimal is true when its low 64 bits
    // are not zero.
    const std::uint16_t vt = value.vt();
    if (IsSignedInteger(vt))
        return value.signedValue() != 0;
    if (IsUnsignedInteger(vt))
        return value.unsignedValue() != 0;
    if (vt == VT_R4 || vt == VT_R8)
        return value.realValue() != 0.0;
    if (vt == VT_DECIMAL)
        return value.decimalValue().lo64 != 0;
    if (vt == VT_BSTR)
        return !value.text().empty() && value.text() != "0";
    if (vt == VT_BOOL)
        return value.boolValue();
    return false;
}
