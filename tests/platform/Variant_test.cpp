/*
 * Unit tests of the value types under the recordset, needing no database. They cover Decimal
 * parsing of the driver's character form, Variant construction and accessors, and the packed byte
 * form the client-side cursor stores. They also cover ComError's HRESULT text and mapColumnType's
 * mapping of ODBC column types to ADO types, VARIANT kinds and attributes. The ODBC headers are
 * included only for the SQL_* type codes.
 */
#include "platform/ado/Variant.h"

#include "platform/ado/AdoEnums.h"
#include "platform/ado/ComError.h"
#include "platform/ado/Field.h"

#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

using namespace platform::ado;

TEST(Decimal, parsesTheDriversCharacterForm)
{
    struct Case
    {
        const char* text;
        std::uint8_t scale;
        bool negative;
        std::uint32_t hi32;
        std::uint64_t lo64;
    };
    // The magnitude is hi32·2^64 + lo64 with the decimal point removed, and scale counts the
    // digits after the point, trailing zeros included. For example, "-12.50" is 1250 with scale 2.
    const Case cases[] = {
        {"-12.50", 2, true, 0, 1250},
        {"12", 0, false, 0, 12},
        {"+0.5", 1, false, 0, 5},
        {".5", 1, false, 0, 5},
        {"-0.00", 2, false, 0, 0}, // no negative zero
        {"18446744073709551616", 0, false, 1, 0}, // 2^64 carries into the high part
        {"79228162514264337593543950335", 0, false, 0xFFFFFFFF, 0xFFFFFFFFFFFFFFFF}, // 2^96 - 1
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const auto d = Decimal::parse(c.text);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->scale, c.scale);
        EXPECT_EQ(d->negative(), c.negative);
        EXPECT_EQ(d->hi32, c.hi32);
        EXPECT_EQ(d->lo64, c.lo64);
    }
    // Rejected inputs: empty text, a bare sign or point, an exponent, two points, trailing
    // letters, and 2^96, one past the largest magnitude.
    for (const char* bad : {"", "-", ".", "1e5", "1.2.3", "12a", "79228162514264337593543950336"})
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Decimal::parse(bad));
    }
}

TEST(Variant, keepsItsKindAndValue)
{
    EXPECT_EQ(Variant().vt(), VT_EMPTY);
    EXPECT_TRUE(Variant::null().isNull());
    EXPECT_EQ(Variant::fromR8(3.14159).vt(), VT_R8);
    EXPECT_DOUBLE_EQ(Variant::fromR8(3.14159).realValue(), 3.14159);
    const Variant decimal = Variant::fromDecimal(*Decimal::parse("-12.50"));
    EXPECT_EQ(decimal.vt(), VT_DECIMAL);
    // The sign byte 0x80 marks a negative value, as in the OLE DECIMAL.
    EXPECT_EQ(decimal.decimalValue().sign, 0x80);
    EXPECT_EQ(Variant::fromBool(true).boolValue(), true);
    EXPECT_EQ(Variant::fromDate({1900, 1, 1, 0, 0, 0, 0}).dateValue(), (DateTime{1900, 1, 1, 0, 0, 0, 0}));
    const Variant bytes = Variant::fromBytes({1, 2, 3});
    EXPECT_EQ(bytes.vt(), VT_ARRAY | VT_UI1);
    EXPECT_TRUE(bytes.isArray());
    EXPECT_EQ(Variant::fromText("Zo\xEB").text(), "Zo\xEB");
    EXPECT_EQ(Variant::fromI2(-7).signedValue(), -7);
    EXPECT_EQ(Variant::fromUI1(200).unsignedValue(), 200u);
    // signedValue of a currency gives back the integer it was made from.
    EXPECT_EQ(Variant::fromCurrency(123456).signedValue(), 123456);
}

// The packed copy the client-side cursor keeps must give back every kind exactly.
TEST(Variant, packedCopyReadsBackEveryKind)
{
    // Covers every kind, with the extremes of each integer width and texts and blobs whose lengths
    // need more than one byte.
    const Variant cases[] = {
        Variant(),
        Variant::null(),
        Variant::fromI1(-128),
        Variant::fromI2(-7),
        Variant::fromI4(2147483647),
        Variant::fromInt(-1),
        Variant::fromI8(INT64_MIN),
        Variant::fromUI1(200),
        Variant::fromUI2(65535),
        Variant::fromUI4(4000000000u),
        Variant::fromUI8(UINT64_MAX),
        Variant::fromR4(1.5F),
        Variant::fromR8(-3.14159),
        Variant::fromCurrency(123456),
        Variant::fromBool(true),
        Variant::fromBool(false),
        Variant::fromDecimal(*Decimal::parse("-79228162514264337593543950335")),
        Variant::fromDate({2014, 8, 31, 23, 59, 58, 999999999}),
        Variant::fromText(""),
        Variant::fromText("Zo\xEB"),
        Variant::fromText(std::string(300, 'x')), // a length of more than one byte
        Variant::fromBytes({}),
        Variant::fromBytes(std::vector<std::uint8_t>(70000, 0xAB)),
    };
    // All values go into one buffer. readFrom moves the pointer past each value it reads, so the
    // final check proves that every value was read to exactly its own end.
    std::vector<std::uint8_t> packed;
    for (const Variant& value : cases)
        value.appendTo(packed);
    const std::uint8_t* at = packed.data();
    for (const Variant& value : cases)
    {
        const Variant back = Variant::readFrom(at);
        EXPECT_EQ(back.vt(), value.vt());
        EXPECT_EQ(back, value);
    }
    EXPECT_EQ(at, packed.data() + packed.size());
}

TEST(ComError, printsTheHresultAsEightLowerCaseDigits)
{
    // Always eight lower-case hex digits, padded with leading zeros.
    EXPECT_EQ(ComError::hex(0x80004005), "80004005");
    EXPECT_EQ(ComError::hex(0x800A0BCD), "800a0bcd");
    EXPECT_EQ(ComError::hex(0x5), "00000005");
    EXPECT_EQ(ComError::hex(0), "00000000");
    EXPECT_EQ(ComError::systemText(0x80004005), "Unspecified error");
    // For a code without system text, the fallback prints the code with upper-case digits, unlike
    // hex().
    EXPECT_EQ(ComError::systemText(0x800A0BCD), "Unknown error 0x800A0BCD");
    const ComError e(hr::NoCurrentRecord, "ADODB.Recordset", "no row");
    // ErrorMessage gives the same system text as systemText(0x800A0BCD) above, while what() gives
    // the description passed in.
    EXPECT_EQ(e.ErrorMessage(), "Unknown error 0x800A0BCD");
    EXPECT_STREQ(e.what(), "no row");
}

// The provider's mapping for every ODBC type, including those the SQLite driver never reports.
TEST(Field, mapsOdbcTypesAsTheOdbcProviderDoes)
{
    struct Case
    {
        const char* name;
        int sqlType;
        std::uint64_t size;
        bool isUnsigned;
        int adoType;
        std::uint16_t vt;
        bool isLong;
    };
    // A varchar of size 0 stands for varchar(max) and is marked long. The tinyint mapping depends
    // on isUnsigned, and the codes -154 and -152 stand for the driver-specific time(7) and xml
    // types.
    const Case cases[] = {
        {"char", SQL_CHAR, 10, false, adChar, VT_BSTR, false},
        {"varchar", SQL_VARCHAR, 50, false, adVarChar, VT_BSTR, false},
        {"varchar(max)", SQL_VARCHAR, 0, false, adVarChar, VT_BSTR, true},
        {"text", SQL_LONGVARCHAR, 2147483647, false, adLongVarChar, VT_BSTR, true},
        {"nchar", SQL_WCHAR, 10, false, adWChar, VT_BSTR, false},
        {"nvarchar", SQL_WVARCHAR, 50, false, adVarWChar, VT_BSTR, false},
        {"ntext", SQL_WLONGVARCHAR, 1073741823, false, adLongVarWChar, VT_BSTR, true},
        {"uniqueidentifier", SQL_GUID, 36, false, adGUID, VT_BSTR, false},
        {"bit", SQL_BIT, 1, false, adBoolean, VT_BOOL, false},
        {"tinyint (SQL Server, unsigned)", SQL_TINYINT, 3, true, adUnsignedTinyInt, VT_UI1, false},
        {"tinyint (signed)", SQL_TINYINT, 3, false, adTinyInt, VT_I1, false},
        {"smallint", SQL_SMALLINT, 5, false, adSmallInt, VT_I2, false},
        {"int", SQL_INTEGER, 10, false, adInteger, VT_I4, false},
        {"bigint", SQL_BIGINT, 19, false, adBigInt, VT_I8, false},
        {"real", SQL_REAL, 7, false, adSingle, VT_R4, false},
        {"float", SQL_FLOAT, 15, false, adDouble, VT_R8, false},
        {"double", SQL_DOUBLE, 15, false, adDouble, VT_R8, false},
        {"decimal", SQL_DECIMAL, 10, false, adNumeric, VT_DECIMAL, false},
        {"numeric / money", SQL_NUMERIC, 19, false, adNumeric, VT_DECIMAL, false},
        {"date", SQL_TYPE_DATE, 10, false, adDBDate, VT_DATE, false},
        {"time", SQL_TYPE_TIME, 8, false, adDBTime, VT_DATE, false},
        {"SQL Server time(7)", -154, 16, false, adDBTime, VT_DATE, false},
        {"datetime", SQL_TYPE_TIMESTAMP, 23, false, adDBTimeStamp, VT_DATE, false},
        {"binary", SQL_BINARY, 16, false, adBinary, VT_ARRAY | VT_UI1, false},
        {"varbinary", SQL_VARBINARY, 100, false, adVarBinary, VT_ARRAY | VT_UI1, false},
        {"image", SQL_LONGVARBINARY, 2147483647, false, adLongVarBinary, VT_ARRAY | VT_UI1, true},
        {"xml (driver-specific)", -152, 0, false, adVarWChar, VT_BSTR, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ColumnInfo column;
        column.sqlType = c.sqlType;
        column.columnSize = c.size;
        column.isUnsigned = c.isUnsigned;
        // A non-nullable column must not get the adFldIsNullable attribute.
        column.nullable = false;
        // Fills adoType, vt and attributes from the sqlType, columnSize, isUnsigned and nullable
        // set above.
        mapColumnType(column);
        EXPECT_EQ(column.adoType, c.adoType);
        EXPECT_EQ(column.vt, c.vt);
        EXPECT_EQ((column.attributes & adFldLong) != 0, c.isLong);
        EXPECT_EQ(column.attributes & adFldIsNullable, 0);
    }
}
