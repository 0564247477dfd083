// The typed field getters over real columns of the synthetic source database.
#include "DataAccessTask_support.h"

#include "SourceDatabaseGenerator.h"
#include "platform/ado/ComError.h"
#include "platform/ado/Variant.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform::ado;

namespace
{

// The columns of the edge-value query, by ordinal.
enum Column
{
    Height,
    Weight,
    CarPermission,
    BirthDate,
    NickName,
    MiddleName,
    Photo,
    // ColumnCount must stay last so that it equals the number of selected columns, seven.
    // RecordRow's loop and the GetFieldCount check both depend on that.
    ColumnCount
};

// The enumerators above follow this SELECT list in order, so each enumerator is also the column's
// ordinal. Format fills %d with the record number. The inner join means a record without an
// EA7STUDENTS row has no first record.
const char* const kEdgeQuery =
    "SELECT R.HEIGHT, R.WEIGHT, S.CARPERMISSION, R.BIRTHDATE, R.NICKNAME, R.MIDDLENAME, R.PHOTO "
    "FROM EA7RECORDS R JOIN EA7STUDENTS S ON S.EA7RECORDSID = R.EA7RECORDSID WHERE R.EA7RECORDSID = %d";

// An empty XDate becomes the marker "(empty)" so that empty and real dates can be compared as one
// string. Any other date prints in ISO form, for example 1900-01-01.
std::string DateText(const XDate& date)
{
    return date.IsEmpty() ? "(empty)" : date.FormatISO().CStr();
}

// One record's row, read through the task's getters.
struct RecordRow
{
    // Each RecordRow owns its own task and connection, so no cursor or log state carries over from
    // one case to the next.
    DataAccessTask task{1};
    std::vector<std::unique_ptr<ODBCField>> fields;

    // The steps run in a fixed order: connect, run the edge query for one record, then move onto
    // its first row. The getters read the current row, so they need GetFirstRecord to have
    // succeeded. Failures here are recorded with EXPECT, so the case's own comparison still runs
    // under the same trace.
    explicit RecordRow(int record)
    {
        task.Connect(ValuesConnectionString());
        XString sql;
        sql.Format(300, kEdgeQuery, record);
        EXPECT_EQ(task.RunQuery(sql), 0);
        EXPECT_TRUE(task.GetFirstRecord());
        // These names must stay in enumerator order, because element i is paired with ordinal i
        // when each field is built.
        const char* names[] = {"HEIGHT", "WEIGHT", "CARPERMISSION", "BIRTHDATE", "NICKNAME", "MIDDLENAME", "PHOTO"};
        for (int i = 0; i < ColumnCount; ++i)
            fields.push_back(std::make_unique<ODBCField>(nullptr, names[i], i));
    }

    // The enumerator is cast to a vector index. The returned pointer is owned by the row and lives
    // only as long as the row does.
    ODBCField* operator[](Column column) { return fields[static_cast<std::size_t>(column)].get(); }
};

} // namespace

// Each case reads one column of one record through one getter and compares the result as text.
// Record 1 holds ordinary values. Record 2 returns NULL for every column checked. Record 3 holds
// negative, false and CR LF values.
TEST(ODBCDataAccessFields, EdgeValuesOfRealColumnsReadAsSpecified)
{
    using Getter = std::function<std::string(DataAccessTask&, ODBCField*)>;
    // Every getter turns its typed result into a std::string, so one Case table can hold results
    // of every type.
    const Getter string = [](DataAccessTask& t, ODBCField* f) { return std::string(t.GetFieldString(f).CStr()); };
    const Getter text = [](DataAccessTask& t, ODBCField* f) { return std::string(t.GetFieldText(f).CStr()); };
    const Getter clean = [](DataAccessTask& t, ODBCField* f) { return std::string(t.GetFieldTextClean(f).CStr()); };
    // GetFieldInt truncates toward zero, as the cases show: 3.14159 gives 3 and -12.50 gives -12.
    const Getter integer = [](DataAccessTask& t, ODBCField* f) { return std::to_string(t.GetFieldInt(f)); };
    const Getter oneZero = [](DataAccessTask& t, ODBCField* f) { return std::string(t.GetFieldOneZero(f).CStr()); };
    const Getter boolean = [](DataAccessTask& t, ODBCField* f) { return std::string(t.GetFieldBool(f) ? "T" : "F"); };
    const Getter isNull = [](DataAccessTask& t, ODBCField* f) { return std::string(t.IsFieldNull(f) ? "T" : "F"); };
    const Getter date = [](DataAccessTask& t, ODBCField* f) { return DateText(t.GetFieldDate(f)); };
    // GetFieldDateNo1900 answers the empty date for 1900-01-01, where GetFieldDate returns the
    // real date.
    const Getter no1900 = [](DataAccessTask& t, ODBCField* f) { return DateText(t.GetFieldDateNo1900(f)); };
    const Getter time = [](DataAccessTask& t, ODBCField* f) {
        // The field is read twice: once to test for emptiness and once for the milliseconds. A
        // 1900-01-01 value at midnight yields 0 rather than "(empty)".
        return t.GetFieldTime(f).IsEmpty() ? std::string("(empty)") : std::to_string(t.GetFieldTime(f).Milliseconds());
    };
    // Formatting with three decimals makes -12.50 read "-12.500", while the string getter drops
    // the trailing zeros and gives "-12.5".
    const Getter dbl = [](DataAccessTask& t, ODBCField* f) { return std::string(XString(t.GetFieldDouble(f), 3).CStr()); };
    // Only the length is compared here; the exact bytes are checked by the ByteArray test below.
    const Getter bytes = [](DataAccessTask& t, ODBCField* f) { return std::to_string(t.GetFieldByteArray(f).Length()); };

    // The getter is held by const reference, which works because the named lambdas above outlive
    // the cases array.
    struct Case
    {
        const char* name;
        int record;
        Column column;
        const Getter& getter;
        std::string expected;
    };
    // The string getter rounds doubles to four decimals and strips trailing zeros, so 3.14159
    // reads "3.1416" and 100.0 reads "100". Bits read as "True"/"False" or "1"/"0". NULL reads as
    // "", 0 or the empty date. 1899-12-30 counts as the empty date. A date read as text uses the
    // form yyyy/mm/dd h:mm:ss.
    const Case cases[] = {
        {"R8 3.14159 as text", 1, Height, string, "3.1416"},
        {"R8 100.0 as text", 1, Weight, string, "100"},
        {"R8 0.5 as text", 3, Weight, string, "0.5"},
        {"R8 -12.50 as text", 3, Height, string, "-12.5"},
        {"R8 -12.50 as double", 3, Height, dbl, "-12.500"},
        {"R8 3.14159 as int", 1, Height, integer, "3"},
        {"R8 -12.50 as int, toward zero", 3, Height, integer, "-12"},
        {"bit true as text", 1, CarPermission, string, "True"},
        {"bit true as one-zero", 1, CarPermission, oneZero, "1"},
        {"bit true as int", 1, CarPermission, integer, "1"},
        {"bit false as text", 3, CarPermission, string, "False"},
        {"bit false as one-zero", 3, CarPermission, oneZero, "0"},
        {"bit false as bool", 3, CarPermission, boolean, "F"},
        {"NULL real as text", 2, Height, string, ""},
        {"NULL real as int", 2, Height, integer, "0"},
        {"NULL bit as one-zero", 2, CarPermission, oneZero, "0"},
        {"NULL date", 2, BirthDate, date, "(empty)"},
        {"NULL is null", 2, BirthDate, isNull, "T"},
        {"value is not null", 1, BirthDate, isNull, "F"},
        {"1900-01-01 as date", 1, BirthDate, date, "1900-01-01"},
        {"1900-01-01 without 1900", 1, BirthDate, no1900, "(empty)"},
        {"1900-01-01 midnight is a time", 1, BirthDate, time, "0"},
        {"1899-12-30 is the empty date", 3, BirthDate, date, "(empty)"},
        {"1899-12-30 without 1900", 3, BirthDate, no1900, "(empty)"},
        {"1899-12-30 has no time", 3, BirthDate, time, "(empty)"},
        {"1900-01-01 as text", 1, BirthDate, string, "1900/01/01 0:00:00"},
        {"TAB text trimmed, TAB removed", 1, NickName, text, "Joe"},
        {"TAB text raw", 1, NickName, string, "  Jo\te  "},
        {"CR LF text kept by Text", 3, MiddleName, text, "Ann\r\nMarie"},
        {"CR LF text cleaned", 3, MiddleName, clean, "Ann  Marie"},
        {"NULL text", 2, MiddleName, text, ""},
        {"photo of its exact size", 1, Photo, bytes, "5003"},
        {"NULL photo", 3, Photo, bytes, "0"},
        {"NULL photo of the sparse record", 2, Photo, bytes, "0"},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        // A fresh connection and query for each case keeps any failure confined to that case.
        RecordRow values(row.record);
        EXPECT_EQ(row.getter(values.task, values[row.column]), row.expected);
    }
}

// The photo bytes are compared with SQLite's own hex() of the stored column. hex() emits
// upper-case digits, which is why kHex is upper case.
TEST(ODBCDataAccessFields, ByteArray_returnsThePhotoBytesExactly)
{
    RecordRow values(1);
    const XDataBlock photo = values.task.GetFieldByteArray(values[Photo]);
    const auto stored = fixtures::querySql(ValuesDatabase(), "SELECT hex(PHOTO) FROM EA7RECORDS WHERE EA7RECORDSID = 1");
    static const char kHex[] = "0123456789ABCDEF";
    std::string hex;
    for (std::size_t i = 0; i < photo.Length(); ++i)
    {
        // Each byte becomes two digits, high nibble first; for example, the byte 0xA5 becomes
        // "A5".
        hex += kHex[photo.Data()[i] >> 4];
        hex += kHex[photo.Data()[i] & 0xF];
    }
    EXPECT_EQ(hex, stored[0][0]);
    // BlockSize is checked separately from Length: the photo holds 5003 bytes while BlockSize
    // reports 50.
    EXPECT_EQ(photo.BlockSize(), 50u);
}

// With a null field, every getter answers empty, zero or "null" instead of failing; IsFieldNull
// treats a null field as a NULL value.
TEST(ODBCDataAccessFields, NullFieldAndCatalogue)
{
    RecordRow values(1);
    DataAccessTask& task = values.task;
    EXPECT_EQ(task.GetFieldString(nullptr), "");
    EXPECT_EQ(task.GetFieldInt(nullptr), 0);
    EXPECT_TRUE(task.IsFieldNull(nullptr));
    EXPECT_EQ(task.GetFieldOneZero(nullptr), "");
    EXPECT_TRUE(task.GetFieldDate(nullptr).IsEmpty());
    EXPECT_EQ(task.GetFieldByteArray(nullptr).Length(), 0u);
    EXPECT_EQ(task.GetFieldIntNoZero(nullptr), "");

    // The catalogue calls take a plain ordinal and read the columns of the current query, which
    // are the seven of the edge query.
    EXPECT_EQ(task.GetFieldCount(), ColumnCount);
    EXPECT_EQ(task.GetFieldName(BirthDate), "BIRTHDATE");
    EXPECT_EQ(task.GetFieldTypeName(Height), "Double");
    EXPECT_EQ(task.GetFieldTypeName(CarPermission), "Boolean");
    EXPECT_EQ(task.GetFieldTypeName(BirthDate), "DBTimeStamp");
    EXPECT_EQ(task.GetFieldTypeName(Photo), "Binary"); // the SQLite driver reports BLOB as binary
    // AdoTypeName maps type codes to names and answers "UNKNOWN!" for a code it does not list.
    EXPECT_STREQ(ODBCDataAccess::AdoTypeName(20), "Big Int");
    EXPECT_STREQ(ODBCDataAccess::AdoTypeName(99), "UNKNOWN!");
}

TEST(ODBCDataAccessFields, ByName_readsTheColumnOfThatName)
{
    // With kFieldsByName set, the lookup uses the field's name and ignores its ordinal.
    DataAccessTask task(1 | ODBCDataAccess::kFieldsByName);
    task.Connect(ValuesConnectionString());
    ASSERT_EQ(task.RunQuery("SELECT EA7RECORDSID, HEIGHT FROM EA7RECORDS WHERE EA7RECORDSID = 1"), 0);
    ASSERT_TRUE(task.GetFirstRecord());
    ODBCField height(nullptr, "height", 0); // the ordinal would read the identifier
    // Lower-case "height" still finds HEIGHT, so the name lookup ignores letter case.
    EXPECT_EQ(task.GetFieldString(&height), "3.1416");
    ODBCField missing(nullptr, "NOSUCHCOLUMN", 0);
    // A failed lookup reaches the caller as the layer's own error, not converted.
    EXPECT_THROW(task.GetFieldString(&missing), ComError);
}

// The Translate converters work on a Variant directly, with no query involved, and their result
// depends on the Variant's type. For example, I8 0x100000005 is 4294967301 as text and as a
// double, but TranslateInt keeps only the low 32 bits, giving 5. Currency is a scaled integer, so
// 125000 reads 12.5. Text reaches an int only as plain digits: "-5" and "12.5" give 0. Text is
// false only when it is "0". Null and empty give "", 0 and false.
TEST(ODBCDataAccessFields, Converters_followTheVariantType)
{
    DataAccessTask task;
    Decimal negative = *Decimal::parse("-12.50");
    struct Case
    {
        const char* name;
        Variant value;
        std::string text;
        int integer;
        double real;
        bool truth;
    };
    const Case cases[] = {
        {"R8", Variant::fromR8(3.14159), "3.1416", 3, 3.14159, true},
        {"R4", Variant::fromR4(2.5F), "2.5", 2, 2.5, true},
        {"decimal -12.50", Variant::fromDecimal(negative), "-12.5", -12, -12.5, true},
        {"I2", Variant::fromI2(-7), "-7", -7, -7, true},
        {"I8 keeps its low 32 bits as int", Variant::fromI8(0x100000005LL), "4294967301", 5, 4294967301.0, true},
        {"UI1", Variant::fromUI1(200), "200", 200, 200, true},
        {"bool", Variant::fromBool(true), "True", 1, 1, true},
        {"text False is true", Variant::fromText("False"), "False", 0, 0, true},
        {"text 0 is false", Variant::fromText("0"), "0", 0, 0, false},
        {"text -5 is no int", Variant::fromText("-5"), "-5", 0, 0, true},
        {"text 12.5", Variant::fromText("12.5"), "12.5", 0, 12.5, true},
        {"currency", Variant::fromCurrency(125000), "12.5", 0, 12.5, false},
        {"null", Variant::null(), "", 0, 0, false},
        {"empty", Variant(), "", 0, 0, false},
        {"date", Variant::fromDate({2014, 8, 25, 13, 5, 9, 0}), "2014/08/25 13:05:09", 0, 0, false},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        XString text;
        task.TranslateString(row.value, text);
        EXPECT_EQ(std::string(text.CStr()), row.text);
        EXPECT_EQ(task.TranslateInt(row.value), row.integer);
        EXPECT_EQ(task.TranslateInt64(row.value), row.integer);
        EXPECT_DOUBLE_EQ(task.TranslateDouble(row.value), row.real);
        EXPECT_EQ(task.TranslateBool(row.value), row.truth);
    }
}

TEST(ODBCDataAccessFields, OracleKind_readsANegativeWholeDecimalAsAnInt)
{
    // The second argument selects database kind 11, which the kinds test names "Oracle (ODBC)".
    // With that kind, a whole negative decimal still converts, and the conversion logs one
    // warning.
    DataAccessTask task(3, 11);
    const Variant value = Variant::fromDecimal(*Decimal::parse("-42"));
    EXPECT_EQ(task.TranslateInt(value), -42);
    const std::vector<LogEntry> log = task.Log();
    ASSERT_EQ(log.size(), 1u);
    // The warning is written at level 4 and names TranslateInt as its method.
    EXPECT_EQ(log[0].level, 4);
    EXPECT_EQ(log[0].method, "ODBCDataAccess::TranslateInt");
    EXPECT_EQ(log[0].message, "Possibly wrong type trying as Int");
}
