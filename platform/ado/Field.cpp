/*
 * Maps each ODBC column description to an ADO type, a variant type and attribute flags through a
 * lookup table, and gives the Field and FieldList views over a Recordset's columns. mapColumnType
 * runs once per column when a result is described. After that, Field accessors read the stored
 * ColumnInfo by index, or pass value, status, size and chunk requests to the Recordset, which owns
 * the current-row state. FieldList checks that the recordset is open before each lookup. Field and
 * FieldList hold a raw pointer to the recordset, so they must not outlive it.
 */
#include "platform/ado/Field.h"

#include "platform/ado/ComError.h"
#include "platform/ado/Recordset.h"

#include <sql.h>
#include <sqlext.h>

namespace platform::ado
{
namespace
{

// Column sizes above this are long data for the provider (varchar(max), text, image).
constexpr std::uint64_t kLongDataSize = 8000;

// SQL Server's time type with fractional seconds, as its drivers report it.
constexpr int kSqlServerTime2 = -154;

// How a type's reported size decides between the adFldLong and adFldFixed attributes in
// mapColumnType.
enum class Length
{
    Fixed,          // never long data
    FixedOrLong,    // long data when the size is
    VariableOrLong, // long data when the size is
    Long,           // always long data
};

// One row of the table. An unsignedAdoType left at adEmpty means the type has no unsigned form, so
// a column flagged unsigned keeps the signed mapping.
struct TypeMapping
{
    int sqlType;
    int adoType;
    std::uint16_t vt;
    Length length;
    // For integer types reported as unsigned.
    int unsignedAdoType = adEmpty;
    std::uint16_t unsignedVt = VT_EMPTY;
};

// Searched in order by mappingOf, first match wins. SQL_FLOAT and SQL_DOUBLE both land on
// adDouble/VT_R8, and the three time codes all land on adDBTime.
constexpr TypeMapping kTypeMappings[] = {
    {SQL_CHAR, adChar, VT_BSTR, Length::FixedOrLong},
    {SQL_VARCHAR, adVarChar, VT_BSTR, Length::VariableOrLong},
    {SQL_LONGVARCHAR, adLongVarChar, VT_BSTR, Length::Long},
    {SQL_WCHAR, adWChar, VT_BSTR, Length::FixedOrLong},
    {SQL_WVARCHAR, adVarWChar, VT_BSTR, Length::VariableOrLong},
    {SQL_WLONGVARCHAR, adLongVarWChar, VT_BSTR, Length::Long},
    {SQL_GUID, adGUID, VT_BSTR, Length::Fixed},
    {SQL_BIT, adBoolean, VT_BOOL, Length::Fixed},
    {SQL_TINYINT, adTinyInt, VT_I1, Length::Fixed, adUnsignedTinyInt, VT_UI1},
    {SQL_SMALLINT, adSmallInt, VT_I2, Length::Fixed, adUnsignedSmallInt, VT_UI2},
    {SQL_INTEGER, adInteger, VT_I4, Length::Fixed, adUnsignedInt, VT_UI4},
    {SQL_BIGINT, adBigInt, VT_I8, Length::Fixed, adUnsignedBigInt, VT_UI8},
    {SQL_REAL, adSingle, VT_R4, Length::Fixed},
    {SQL_FLOAT, adDouble, VT_R8, Length::Fixed},
    {SQL_DOUBLE, adDouble, VT_R8, Length::Fixed},
    {SQL_DECIMAL, adNumeric, VT_DECIMAL, Length::Fixed},
    {SQL_NUMERIC, adNumeric, VT_DECIMAL, Length::Fixed},
    {SQL_TYPE_DATE, adDBDate, VT_DATE, Length::Fixed},
    {SQL_DATE, adDBDate, VT_DATE, Length::Fixed},
    {SQL_TYPE_TIME, adDBTime, VT_DATE, Length::Fixed},
    {SQL_TIME, adDBTime, VT_DATE, Length::Fixed},
    {kSqlServerTime2, adDBTime, VT_DATE, Length::Fixed},
    {SQL_TYPE_TIMESTAMP, adDBTimeStamp, VT_DATE, Length::Fixed},
    {SQL_TIMESTAMP, adDBTimeStamp, VT_DATE, Length::Fixed},
    {SQL_BINARY, adBinary, VT_ARRAY | VT_UI1, Length::FixedOrLong},
    {SQL_VARBINARY, adVarBinary, VT_ARRAY | VT_UI1, Length::VariableOrLong},
    {SQL_LONGVARBINARY, adLongVarBinary, VT_ARRAY | VT_UI1, Length::Long},
};

// Driver-specific types (sql_variant, xml, datetimeoffset) are read as their text.
constexpr TypeMapping kOtherType = {0, adVarWChar, VT_BSTR, Length::VariableOrLong};

// Any sqlType missing from the table, such as a driver-specific negative code other than
// kSqlServerTime2, falls back to kOtherType, so the caller always gets a mapping.
const TypeMapping& mappingOf(int sqlType)
{
    for (const TypeMapping& mapping : kTypeMappings)
        if (mapping.sqlType == sqlType)
            return mapping;
    return kOtherType;
}

} // namespace

void mapColumnType(ColumnInfo& column)
{
    const TypeMapping& mapping = mappingOf(column.sqlType);
    // Only the four integer rows have an unsigned form. For example, an unsigned SQL_INTEGER
    // becomes adUnsignedInt/VT_UI4, while an unsigned SQL_REAL stays adSingle/VT_R4.
    const bool asUnsigned = column.isUnsigned && mapping.unsignedAdoType != adEmpty;
    column.adoType = asUnsigned ? mapping.unsignedAdoType : mapping.adoType;
    column.vt = asUnsigned ? mapping.unsignedVt : mapping.vt;
    // A size of 0 (the driver gave none) counts as long, as does anything above 8000. For example,
    // varchar(8000) stays short, and varchar(8001) or a reported size of 0 is long.
    const bool sizeIsLong = column.columnSize == 0 || column.columnSize > kLongDataSize;
    const bool isLong =
        mapping.length == Length::Long ||
        (sizeIsLong && (mapping.length == Length::FixedOrLong || mapping.length == Length::VariableOrLong));
    // Cleared first so that calling this again on the same column keeps no flags from an earlier
    // mapping.
    column.attributes = 0;
    // Long takes precedence over fixed. A short VariableOrLong column gets neither flag:
    // varchar(50) ends with only the nullable flags, or 0.
    if (isLong)
        column.attributes |= adFldLong;
    else if (mapping.length != Length::VariableOrLong)
        column.attributes |= adFldFixed;
    // describeColumns sets nullable for anything but SQL_NO_NULLS, so columns of unknown
    // nullability get both null flags too.
    if (column.nullable)
        column.attributes |= adFldIsNullable | adFldMayBeNull;
}

const std::string& Field::Name() const
{
    return m_recordset->m_columns[m_index].name;
}

int Field::Type() const
{
    return m_recordset->m_columns[m_index].adoType;
}

long Field::Attributes() const
{
    return m_recordset->m_columns[m_index].attributes;
}

long Field::DefinedSize() const
{
    return static_cast<long>(m_recordset->m_columns[m_index].columnSize);
}

// The reference points into the recordset's current-row storage, which MoveNext and MoveFirst
// reuse or reset, so it should be read before the cursor moves.
const Variant& Field::Value() const
{
    return m_recordset->valueOf(m_index);
}

long Field::Status() const
{
    return m_recordset->statusOf(m_index);
}

std::int64_t Field::ActualSize() const
{
    return m_recordset->actualSizeOf(m_index);
}

// The recordset keeps the read offset per column and sets it back to 0 whenever the position
// changes.
Variant Field::GetChunk(long count) const
{
    return m_recordset->chunkOf(m_index, count);
}

long FieldList::Count() const
{
    // Count, and both Item overloads, throw ComError adErrObjectClosed on a closed recordset
    // before touching the columns.
    m_recordset->requireOpen();
    return static_cast<long>(m_recordset->m_columns.size());
}

namespace
{

ComError itemNotFound()
{
    return ComError(hr::ItemNotFound, "ADODB.Fields",
                    "Item cannot be found in the collection corresponding to the requested name or ordinal.");
}

// Folds ASCII letters only. Any byte outside A–Z, including accented letters of the column's code
// page, must match exactly.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

Field FieldList::Item(int ordinal) const
{
    m_recordset->requireOpen();
    // Ordinals are zero-based. With 3 columns, 0 to 2 are valid and -1 or 3 throw.
    if (ordinal < 0 || static_cast<std::size_t>(ordinal) >= m_recordset->m_columns.size())
        throw itemNotFound();
    return Field(*m_recordset, ordinal);
}

Field FieldList::Item(std::string_view name) const
{
    m_recordset->requireOpen();
    const auto& columns = m_recordset->m_columns;
    for (std::size_t i = 0; i < columns.size(); ++i)
    {
        const std::string& candidate = columns[i].name;
        // Byte-wise folding never changes length, so sizes are compared first. "ID" and "Id" go on
        // to the letter loop; "ID" and "IDs" are skipped.
        if (candidate.size() != name.size())
            continue;
        bool same = true;
        for (std::size_t k = 0; k < name.size() && same; ++k)
            same = lower(candidate[k]) == lower(name[k]);
        // Returns the first match, so with duplicate names (two "id" columns from a join, for
        // example) the lower ordinal wins.
        if (same)
            return Field(*m_recordset, static_cast<int>(i));
    }
    throw itemNotFound();
}

} // namespace platform::ado
