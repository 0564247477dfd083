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

} // namespace

void mapColumnType(ColumnInfo& column)
{
    bool isLong = false;
    bool fixed = true;
    const bool sizeIsLong = column.columnSize == 0 || column.columnSize > kLongDataSize;
    switch (column.sqlType)
    {
    case SQL_CHAR:
        column.adoType = adChar;
        column.vt = VT_BSTR;
        isLong = sizeIsLong;
        break;
    case SQL_VARCHAR:
        column.adoType = adVarChar;
        column.vt = VT_BSTR;
        isLong = sizeIsLong;
        fixed = false;
        break;
    case SQL_LONGVARCHAR:
        column.adoType = adLongVarChar;
        column.vt = VT_BSTR;
        isLong = true;
        fixed = false;
        break;
    case SQL_WCHAR:
        column.adoType = adWChar;
        column.vt = VT_BSTR;
        isLong = sizeIsLong;
        break;
    case SQL_WVARCHAR:
        column.adoType = adVarWChar;
        column.vt = VT_BSTR;
        isLong = sizeIsLong;
        fixed = false;
        break;
    case SQL_WLONGVARCHAR:
        column.adoType = adLongVarWChar;
        column.vt = VT_BSTR;
        isLong = true;
        fixed = false;
        break;
    case SQL_GUID:
        column.adoType = adGUID;
        column.vt = VT_BSTR;
        break;
    case SQL_BIT:
        column.adoType = adBoolean;
        column.vt = VT_BOOL;
        break;
    case SQL_TINYINT:
        column.adoType = column.isUnsigned ? adUnsignedTinyInt : adTinyInt;
        column.vt = column.isUnsigned ? VT_UI1 : VT_I1;
        break;
    case SQL_SMALLINT:
        column.adoType = column.isUnsigned ? adUnsignedSmallInt : adSmallInt;
        column.vt = column.isUnsigned ? VT_UI2 : VT_I2;
        break;
    case SQL_INTEGER:
        column.adoType = column.isUnsigned ? adUnsignedInt : adInteger;
        column.vt = column.isUnsigned ? VT_UI4 : VT_I4;
        break;
    case SQL_BIGINT:
        column.adoType = column.isUnsigned ? adUnsignedBigInt : adBigInt;
        column.vt = column.isUnsigned ? VT_UI8 : VT_I8;
        break;
    case SQL_REAL:
        column.adoType = adSingle;
        column.vt = VT_R4;
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        column.adoType = adDouble;
        column.vt = VT_R8;
        break;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        column.adoType = adNumeric;
        column.vt = VT_DECIMAL;
        break;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        column.adoType = adDBDate;
        column.vt = VT_DATE;
        break;
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case kSqlServerTime2:
        column.adoType = adDBTime;
        column.vt = VT_DATE;
        break;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        column.adoType = adDBTimeStamp;
        column.vt = VT_DATE;
        break;
    case SQL_BINARY:
        column.adoType = adBinary;
        column.vt = VT_ARRAY | VT_UI1;
        isLong = sizeIsLong;
        break;
    case SQL_VARBINARY:
        column.adoType = adVarBinary;
        column.vt = VT_ARRAY | VT_UI1;
        isLong = sizeIsLong;
        fixed = false;
        break;
    case SQL_LONGVARBINARY:
        column.adoType = adLongVarBinary;
        column.vt = VT_ARRAY | VT_UI1;
        isLong = true;
        fixed = false;
        break;
    default:
        // Driver-specific types (sql_variant, xml, datetimeoffset) are read as their text.
        column.adoType = adVarWChar;
        column.vt = VT_BSTR;
        isLong = sizeIsLong;
        fixed = false;
        break;
    }
    column.attributes = 0;
    if (isLong)
        column.attributes |= adFldLong;
    else if (fixed)
        column.attributes |= adFldFixed;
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

Variant Field::GetChunk(long count) const
{
    return m_recordset->chunkOf(m_index, count);
}

long FieldList::Count() const
{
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

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

Field FieldList::Item(int ordinal) const
{
    m_recordset->requireOpen();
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
        if (candidate.size() != name.size())
            continue;
        bool same = true;
        for (std::size_t k = 0; k < name.size() && same; ++k)
            same = lower(candidate[k]) == lower(name[k]);
        if (same)
            return Field(*m_recordset, static_cast<int>(i));
    }
    throw itemNotFound();
}

} // namespace platform::ado
