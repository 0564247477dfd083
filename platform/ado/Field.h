#pragma once

// The Fields collection of a recordset and its Field objects. A Field is a light view of one column of the
// recordset; its Value is the column's value in the current row.

#include "platform/ado/AdoEnums.h"
#include "platform/ado/Variant.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::ado
{

class Recordset;

// One result column as the driver described it, with the ADO type it maps to.
struct ColumnInfo
{
    std::string name; // 1252
    int sqlType = 0;
    std::uint64_t columnSize = 0;
    int decimalDigits = 0;
    bool nullable = true;
    bool isUnsigned = false;
    int adoType = adEmpty;
    std::uint16_t vt = VT_EMPTY;
    long attributes = 0;
};

// Fills adoType, vt and attributes from the ODBC description, as the OLE DB provider for ODBC maps them:
// bit to VT_BOOL, decimal and numeric to VT_DECIMAL, dates and times to VT_DATE, binary to a byte array,
// character and wide character to text, anything unknown to wide text.
void mapColumnType(ColumnInfo& column);

class Field
{
public:
    Field(const Recordset& recordset, int index) : m_recordset(&recordset), m_index(index) {}

    const std::string& Name() const;
    int Type() const;
    long Attributes() const;
    long DefinedSize() const;
    // The value in the current row. Throws ComError adErrNoCurrentRecord at BOF or EOF, and
    // DB_E_ERRORSOCCURRED when the driver's value could not be converted (see Status).
    const Variant& Value() const;
    // adFieldOK, adFieldIsNull, or the reason the value could not be read (adFieldDataOverflow,
    // adFieldCantConvertValue).
    long Status() const;
    // Bytes of a binary value, characters of a text value, 0 for NULL, else the size of the value's type.
    std::int64_t ActualSize() const;
    // The next count bytes (binary) or characters (text) of a long value, continuing where the previous call
    // on this field in this row stopped; VT_NULL once nothing is left or for a NULL value.
    Variant GetChunk(long count) const;

    int index() const { return m_index; }

private:
    const Recordset* m_recordset;
    int m_index;
};

class FieldList
{
public:
    explicit FieldList(const Recordset& recordset) : m_recordset(&recordset) {}

    long Count() const;
    // By ordinal or by name (letter case ignored, the first match). Throws ComError adErrItemNotFound.
    Field Item(int ordinal) const;
    Field Item(std::string_view name) const;

private:
    const Recordset* m_recordset;
};

} // namespace platform::ado
