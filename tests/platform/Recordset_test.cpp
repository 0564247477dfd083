/*
 * Exercises the ADO-style Recordset over the SQLite ODBC driver. It covers how each column type
 * arrives, NULL and overflow statuses, field lookup, Open and Close state rules, navigation on
 * client- and server-side cursors, values spilled to a temporary file, chunked reads and values
 * the driver sends in several pieces. Each test opens its own connection with the adotest helpers,
 * either to the type-cases DSN or to the fixture's source database. Errors are checked by the
 * HRESULT carried in a thrown ComError. Several tests read the same query a second way (spilled,
 * streamed) and compare it row by row with a buffered recordset.
 */
#include "platform/ado/Recordset.h"

#include "AdoTestSupport.h"
#include "fixtures/OdbcTestConfiguration.h"
#include "platform/ado/ComError.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform::ado;

namespace
{

// Runs the call and returns the HRESULT of a ComError it throws, or 0 when it returns normally.
// Any other exception is not caught here and reaches gtest, which reports it as a failure.
std::uint32_t hresultOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const ComError& e)
    {
        return e.Error();
    }
    // 0 stands for success, so a caller that only needs "some error" can compare against 0, as the
    // server-side cursor test does.
    return 0;
}

} // namespace

// What each declared type arrives as through the SQLite ODBC driver: ADO type, VT kind and value.
TEST(Recordset, eachColumnTypeArrivesWithItsAdoTypeKindAndValue)
{
    auto connection = adotest::connect(adotest::typeCasesDsn());
    auto rs = adotest::query(*connection, "SELECT * FROM TYPECASES ORDER BY ID");
    // The second row, reached by the MoveNext below, holds NULL in every listed column. The ID 3
    // row is the one the overflow test reads.
    ASSERT_EQ(rs->RecordCount(), 3);
    const FieldList fields = rs->Fields();
    // Fourteen fields: ID plus the thirteen columns listed in cases.
    ASSERT_EQ(fields.Count(), 14);

    // One column to check: its name, the ADO type Field::Type must report, the VARIANT kind of
    // Field::Value, and a check of its value in the first row.
    struct Case
    {
        const char* column;
        int adoType;
        std::uint16_t vt;
        std::function<void(const Variant&)> check;
    };
    // A time-only column comes back on 1899-12-30, the zero day of the OLE date, and a date-only
    // column comes back at midnight.
    const Case cases[] = {
        {"I", adInteger, VT_I4, [](const Variant& v) { EXPECT_EQ(v.signedValue(), 42); }},
        {"SI", adSmallInt, VT_I2, [](const Variant& v) { EXPECT_EQ(v.signedValue(), -7); }},
        {"TI", adTinyInt, VT_I1, [](const Variant& v) { EXPECT_EQ(v.signedValue(), 100); }},
        {"BI", adBigInt, VT_I8, [](const Variant& v) { EXPECT_EQ(v.signedValue(), 1234567890123); }},
        {"B", adBoolean, VT_BOOL, [](const Variant& v) { EXPECT_TRUE(v.boolValue()); }},
        {"D", adDBTimeStamp, VT_DATE,
         [](const Variant& v) { EXPECT_EQ(v.dateValue(), (DateTime{2014, 10, 5, 8, 30, 15, 0})); }},
        {"DD", adDBDate, VT_DATE, [](const Variant& v) { EXPECT_EQ(v.dateValue(), (DateTime{1900, 1, 1, 0, 0, 0, 0})); }},
        {"T", adDBTime, VT_DATE, [](const Variant& v) { EXPECT_EQ(v.dateValue(), (DateTime{1899, 12, 30, 8, 30, 0, 0})); }},
        // The SQLite driver reports NUMERIC as a double (it has no decimal type); SQL Server's numeric is
        // VT_DECIMAL, shown at the type-mapping and Decimal level.
        {"N", adDouble, VT_R8, [](const Variant& v) { EXPECT_DOUBLE_EQ(v.realValue(), -12.5); }},
        {"R", adDouble, VT_R8, [](const Variant& v) { EXPECT_DOUBLE_EQ(v.realValue(), 3.14159); }},
        // Text comes as UTF-16 and is kept as 1252: ë and á stay, ř becomes its base letter.
        {"V", adVarChar, VT_BSTR, [](const Variant& v) { EXPECT_EQ(v.text(), "Zo\xEB Dvor\xE1k"); }},
        {"TX", adLongVarChar, VT_BSTR, [](const Variant& v) { EXPECT_EQ(v.text(), "line1\r\nline2"); }},
        {"BL", adBinary, VT_ARRAY | VT_UI1,
         [](const Variant& v) { EXPECT_EQ(v.bytes(), (std::vector<std::uint8_t>{0x00, 0xFF, 0x10})); }},
    };
    for (const Case& c : cases)
    {
        // Names the column in any failure inside this iteration.
        SCOPED_TRACE(c.column);
        const Field field = fields.Item(c.column);
        EXPECT_EQ(field.Type(), c.adoType);
        EXPECT_EQ(field.Value().vt(), c.vt);
        EXPECT_EQ(field.Status(), adFieldOK);
        c.check(field.Value());
    }
    // Only the long text column carries the adFldLong attribute; the plain VARCHAR does not.
    EXPECT_EQ(fields.Item("TX").Attributes() & adFldLong, adFldLong);
    EXPECT_EQ(fields.Item("V").Attributes() & adFldLong, 0);
    // The blob holds the three bytes 00 FF 10.
    EXPECT_EQ(fields.Item("BL").ActualSize(), 3);
    // 10 is the length of "Zoë Dvorák" as kept in 1252, one byte per character; its UTF-8 form
    // would be 12 bytes.
    EXPECT_EQ(fields.Item("V").ActualSize(), 10);

    rs->MoveNext();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("NULL in ") + c.column);
        const Field field = fields.Item(c.column);
        EXPECT_EQ(field.Type(), c.adoType);
        EXPECT_TRUE(field.Value().isNull());
        EXPECT_EQ(field.Status(), adFieldIsNull);
        EXPECT_EQ(field.ActualSize(), 0);
        // GetChunk(10) is called on every column and must not throw. Only the text columns must
        // answer with a null Variant; for the others the returned value is not checked.
        EXPECT_TRUE(field.GetChunk(10).isNull() || c.vt != VT_BSTR);
    }
}

// A value that does not fit its column's type is not wrapped: the field reports the overflow.
TEST(Recordset, valueWiderThanItsTypeReportsOverflow)
{
    auto connection = adotest::connect(adotest::typeCasesDsn());
    auto rs = adotest::query(*connection, "SELECT I, SI, ID FROM TYPECASES WHERE ID = 3");
    for (const char* column : {"I", "SI"})
    {
        SCOPED_TRACE(column);
        const Field field = rs->Fields().Item(column);
        EXPECT_EQ(field.Status(), adFieldDataOverflow);
        // Reading such a value throws ErrorsOccurred instead of giving back a truncated number.
        EXPECT_EQ(hresultOf([&] { field.Value(); }), hr::ErrorsOccurred);
    }
    // The overflow affects only its own fields: ID in the same row still reads normally.
    EXPECT_EQ(rs->Fields().Item("ID").Value().signedValue(), 3);
}

TEST(Recordset, fieldsByOrdinalAndByNameIgnoringCase)
{
    auto connection = adotest::connect(adotest::typeCasesDsn());
    // With V AS Label the field's name is the alias, not the base column name.
    auto rs = adotest::query(*connection, "SELECT ID, V AS Label FROM TYPECASES WHERE ID = 1");
    EXPECT_EQ(rs->Fields().Item(0).Name(), "ID");
    EXPECT_EQ(rs->Fields().Item(1).Name(), "Label");
    // Name lookup ignores letter case: "label" finds Label at ordinal 1.
    EXPECT_EQ(rs->Fields().Item("label").index(), 1);
    // Ordinals run from 0 to Count()-1. Here 2 is one past the end and -1 is below it, and both
    // fail with ItemNotFound like an unknown name.
    EXPECT_EQ(hresultOf([&] { rs->Fields().Item(2); }), hr::ItemNotFound);
    EXPECT_EQ(hresultOf([&] { rs->Fields().Item(-1); }), hr::ItemNotFound);
    EXPECT_EQ(hresultOf([&] { rs->Fields().Item("MISSING"); }), hr::ItemNotFound);
}

TEST(Recordset, navigationOnEmptyOneRowAndManyRowResults)
{
    // The returned path is not used here; the call is made before connecting to kSourceDsn, as in
    // the other tests on that DSN.
    fixtures::OdbcTestConfiguration::instance().sourceDatabase();
    auto connection = adotest::connect(fixtures::OdbcTestConfiguration::kSourceDsn);

    // No school has ID 99. The result is at EOF and BOF together, every move or value read fails
    // with NoCurrentRecord, and the column list is still known.
    auto empty = adotest::query(*connection, "SELECT SCHOOLSID FROM SCHOOLS WHERE SCHOOLSID = 99");
    EXPECT_EQ(empty->RecordCount(), 0);
    EXPECT_TRUE(empty->IsEOF());
    EXPECT_TRUE(empty->IsBOF());
    EXPECT_EQ(hresultOf([&] { empty->MoveNext(); }), hr::NoCurrentRecord);
    EXPECT_EQ(hresultOf([&] { empty->MoveFirst(); }), hr::NoCurrentRecord);
    EXPECT_EQ(hresultOf([&] { empty->Fields().Item(0).Value(); }), hr::NoCurrentRecord);
    EXPECT_EQ(empty->Fields().Count(), 1);

    auto one = adotest::query(*connection, "SELECT SCHOOLSID FROM SCHOOLS WHERE SCHOOLSID = 2");
    EXPECT_EQ(one->RecordCount(), 1);
    EXPECT_FALSE(one->IsEOF());
    EXPECT_FALSE(one->IsBOF());
    EXPECT_EQ(one->Fields().Item(0).Value().signedValue(), 2);
    one->MoveNext();
    EXPECT_TRUE(one->IsEOF());
    // Past the last row MoveNext fails, and it fails the same way again. MoveFirst then brings the
    // only row back.
    EXPECT_EQ(hresultOf([&] { one->MoveNext(); }), hr::NoCurrentRecord);
    EXPECT_EQ(hresultOf([&] { one->MoveNext(); }), hr::NoCurrentRecord);
    one->MoveFirst();
    EXPECT_EQ(one->Fields().Item(0).Value().signedValue(), 2);

    auto many = adotest::query(*connection, "SELECT EA7RECORDSID FROM EA7RECORDS ORDER BY EA7RECORDSID");
    // The expected count comes straight from SQLite, not through the layer under test.
    const auto expected = fixtures::querySql(fixtures::OdbcTestConfiguration::instance().sourceDatabase(),
                                             "SELECT COUNT(*) FROM EA7RECORDS");
    ASSERT_EQ(many->RecordCount(), std::stol(expected[0][0]));
    // Two passes check that MoveFirst fully rewinds the client-side cursor after it has reached
    // EOF.
    for (int pass = 0; pass < 2; ++pass)
    {
        long seen = 0;
        for (many->MoveFirst(); !many->IsEOF(); many->MoveNext())
            EXPECT_EQ(many->Fields().Item(0).Value().signedValue(), ++seen);
        EXPECT_EQ(seen, many->RecordCount());
    }
}

TEST(Recordset, closedRecordsetRaisesAndReopens)
{
    auto connection = adotest::connect(adotest::typeCasesDsn());
    // A default-constructed recordset is closed: RecordCount and Close both throw ObjectClosed
    // until Open succeeds.
    Recordset rs;
    EXPECT_EQ(rs.State(), adStateClosed);
    EXPECT_EQ(hresultOf([&] { rs.RecordCount(); }), hr::ObjectClosed);
    EXPECT_EQ(hresultOf([&] { rs.Close(); }), hr::ObjectClosed);
    // The cursor location can only be set while the recordset is closed. Once it is open, setting
    // it throws ObjectOpen, and so does a second Open.
    rs.SetCursorLocation(adUseClient);
    rs.Open("SELECT ID FROM TYPECASES", *connection);
    EXPECT_EQ(rs.State(), adStateOpen);
    EXPECT_EQ(hresultOf([&] { rs.SetCursorLocation(adUseServer); }), hr::ObjectOpen);
    EXPECT_EQ(hresultOf([&] { rs.Open("SELECT 1", *connection); }), hr::ObjectOpen);
    rs.Close();
    EXPECT_EQ(rs.State(), adStateClosed);
    // After Close, the same object opens a new query.
    rs.Open("SELECT ID FROM TYPECASES WHERE ID = 2", *connection);
    EXPECT_EQ(rs.RecordCount(), 1);
}

// Values above the spill threshold live in a temporary file; what the fields give must not change.
TEST(Recordset, spilledLargeValuesReadBackUnchanged)
{
    const std::string& path = fixtures::OdbcTestConfiguration::instance().sourceDatabase();
    auto connection = adotest::connect(fixtures::OdbcTestConfiguration::kSourceDsn);
    const std::string sql = "SELECT EA7RECORDSID, PHOTO, LASTNAME FROM EA7RECORDS ORDER BY EA7RECORDSID";
    // inMemory, opened by the helper, is the reference. With a threshold of 4, any value above 4
    // bytes is spilled, so most photos and last names go to the temporary file.
    auto inMemory = adotest::query(*connection, sql);
    Recordset spilled;
    spilled.SetCursorLocation(adUseClient);
    spilled.setSpillThreshold(4);
    spilled.Open(sql, *connection);
    // IFNULL turns a NULL photo into length 0, which matches the ActualSize of a NULL field.
    const auto lengths = fixtures::querySql(path, "SELECT IFNULL(LENGTH(PHOTO), 0) FROM EA7RECORDS ORDER BY EA7RECORDSID");
    ASSERT_EQ(spilled.RecordCount(), static_cast<long>(lengths.size()));
    // The second pass reads the spilled values back again after a rewind.
    for (int pass = 0; pass < 2; ++pass)
    {
        std::size_t row = 0;
        // Both cursors move in step, and row indexes the lengths read straight from SQLite.
        for (spilled.MoveFirst(), inMemory->MoveFirst(); !spilled.IsEOF(); spilled.MoveNext(), inMemory->MoveNext(), ++row)
        {
            SCOPED_TRACE(row);
            for (int column = 0; column < 3; ++column)
                EXPECT_EQ(spilled.Fields().Item(column).Value(), inMemory->Fields().Item(column).Value());
            EXPECT_EQ(spilled.Fields().Item("PHOTO").ActualSize(), std::stoll(lengths[row][0]));
        }
    }
}

TEST(Recordset, getChunkReadsLongValuesPieceByPiece)
{
    fixtures::OdbcTestConfiguration::instance().sourceDatabase();
    auto connection = adotest::connect(fixtures::OdbcTestConfiguration::kSourceDsn);
    // The same photo is read once under a 1 MiB spill threshold and once under a 16-byte
    // threshold.
    for (std::size_t threshold : {std::size_t{1} << 20, std::size_t{16}})
    {
        SCOPED_TRACE(threshold);
        Recordset rs;
        rs.SetCursorLocation(adUseClient);
        rs.setSpillThreshold(threshold);
        // The longest photo, with ties broken by ID, so the value needs more than one 1000-byte
        // chunk.
        rs.Open("SELECT PHOTO FROM EA7RECORDS ORDER BY LENGTH(PHOTO) DESC, EA7RECORDSID LIMIT 1", *connection);
        const Field photo = rs.Fields().Item(0);
        const std::vector<std::uint8_t> whole = photo.Value().bytes();
        ASSERT_EQ(static_cast<std::int64_t>(whole.size()), photo.ActualSize());
        std::vector<std::uint8_t> pieces;
        // Each GetChunk call goes on from where the last one stopped and gives a null Variant once
        // the value is used up. Reading Value() first does not move that position: the joined
        // chunks still equal the whole value.
        for (Variant chunk = photo.GetChunk(1000); !chunk.isNull(); chunk = photo.GetChunk(1000))
            pieces.insert(pieces.end(), chunk.bytes().begin(), chunk.bytes().end());
        EXPECT_EQ(pieces, whole);
        // Read in several chunks.
        EXPECT_GT(whole.size(), 1000u);
    }
}

// The server-side cursor (the default, used by the existence probes) streams: no count, first row only.
TEST(Recordset, serverSideCursorStreamsRows)
{
    auto connection = adotest::connect(adotest::typeCasesDsn());
    Recordset rs;
    // Without SetCursorLocation the cursor is server-side and forward-only. RecordCount is -1 and
    // the first row is current straight after Open.
    rs.Open("SELECT ID FROM TYPECASES WHERE ID < 3 ORDER BY ID", *connection, adOpenForwardOnly, adLockReadOnly);
    EXPECT_EQ(rs.RecordCount(), -1);
    EXPECT_EQ(rs.Fields().Item(0).Value().signedValue(), 1);
    // MoveFirst is accepted while the cursor is still on the first row.
    rs.MoveFirst();
    rs.MoveNext();
    EXPECT_EQ(rs.Fields().Item(0).Value().signedValue(), 2);
    // Once the cursor has moved past the first row, MoveFirst fails with some nonzero HRESULT.
    EXPECT_NE(hresultOf([&] { rs.MoveFirst(); }), 0u);
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(hresultOf([&] { rs.MoveNext(); }), hr::NoCurrentRecord);

    // An empty streamed result reports EOF and BOF together, as the buffered one does.
    Recordset none;
    none.Open("SELECT ID FROM TYPECASES WHERE ID = 0", *connection);
    EXPECT_TRUE(none.IsEOF());
    EXPECT_TRUE(none.IsBOF());
}

// A recordset whose connection closed under it gives up its statement without touching the freed handle.
TEST(Recordset, outlivesItsConnectionSafely)
{
    auto connection = adotest::connect(adotest::typeCasesDsn());
    Recordset rs;
    rs.Open("SELECT ID FROM TYPECASES WHERE ID < 3 ORDER BY ID", *connection);
    connection->Close();
    // With its connection closed, the recordset refuses to move and throws ObjectClosed.
    EXPECT_EQ(hresultOf([&] { rs.MoveNext(); }), hr::ObjectClosed);
    // The connection object is destroyed before rs.Close(), and that Close must still return
    // without throwing.
    connection.reset();
    rs.Close();
}

// Text and bytes longer than one read of the driver arrive in pieces; the pieces join without a gap or a
// repeat, also at the lengths around the read buffer's size.
TEST(Recordset, longValuesJoinTheirPiecesExactly)
{
    // The lengths sit just below, at and just above 32768 and 65536, plus one far larger, so the
    // pieces end on either side of those boundaries.
    const std::vector<std::size_t> lengths = {32766, 32767, 32768, 65535, 65536, 65537, 200003};
    auto& odbc = fixtures::OdbcTestConfiguration::instance();
    const std::string path = odbc.folder() + "/longvalues.db";
    std::string sql = "CREATE TABLE LONGVALUES (ID INTEGER PRIMARY KEY, T TEXT, B BLOB);";
    for (std::size_t length : lengths)
    {
        // length characters of "abcdefé" repeated; the blob holds their UTF-8 bytes.
        const std::string repeated = "substr(replace(hex(zeroblob(" + std::to_string(length) +
                                     ")), '00', 'abcdef\xC3\xA9'), 1, " + std::to_string(length) + ")";
        // hex(zeroblob(n)) is 2n zeros, so replacing each "00" gives n copies of "abcdefé". substr
        // keeps the first n characters, and the CAST to BLOB keeps their UTF-8 bytes, where é
        // takes two.
        sql += "INSERT INTO LONGVALUES VALUES (" + std::to_string(length) + ", " + repeated + ", CAST(" + repeated +
               " AS BLOB));";
    }
    fixtures::runSql(path, sql);
    // Registers the new file under its own DSN so the driver can open it.
    odbc.addDataSource("LongValues", path);
    auto connection = adotest::connect("LongValues");
    auto rs = adotest::query(*connection, "SELECT ID, T, B FROM LONGVALUES ORDER BY ID");
    ASSERT_EQ(rs->RecordCount(), static_cast<long>(lengths.size()));
    for (std::size_t length : lengths)
    {
        SCOPED_TRACE(length);
        std::string text;
        std::string utf8;
        for (std::size_t i = 0; i < length; ++i)
        {
            // Builds the 7-character cycle a…f then é, once in 1252 (é as 0xE9) and once in UTF-8
            // (0xC3 0xA9). For example, index 6 is é and index 7 is 'a' again.
            text += i % 7 == 6 ? std::string("\xE9") : std::string(1, static_cast<char>('a' + i % 7));
            utf8 += i % 7 == 6 ? std::string("\xC3\xA9") : std::string(1, static_cast<char>('a' + i % 7));
        }
        ASSERT_FALSE(rs->IsEOF());
        EXPECT_EQ(rs->Fields().Item("T").Value().text(), text);
        const std::vector<std::uint8_t>& bytes = rs->Fields().Item("B").Value().bytes();
        // The blob is compared byte for byte with the UTF-8 text it was cast from.
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), utf8);
        rs->MoveNext();
    }
}

// A streamed row reads its values from the driver when they are asked for, into buffers kept from row to row:
// every value is the buffered cursor's, whatever order the columns are asked in and however often.
TEST(Recordset, streamedRowsGiveTheBufferedCursorsValuesInAnyOrder)
{
    auto& odbc = fixtures::OdbcTestConfiguration::instance();
    const std::string path = odbc.folder() + "/reusedbuffers.db";
    // Long values, then shorter, NULL and empty ones: nothing of an earlier row may show through.
    fixtures::runSql(path, "CREATE TABLE REUSED (ID INTEGER PRIMARY KEY, T TEXT, B BLOB, N INTEGER);"
                           "INSERT INTO REUSED VALUES (1, 'a text long enough to leave the string''s own room', "
                           "x'0102030405060708090A0B0C0D0E0F101112131415161718191A', 1);"
                           "INSERT INTO REUSED VALUES (2, 'abc', x'FF', NULL);"
                           "INSERT INTO REUSED VALUES (3, NULL, NULL, 3);"
                           "INSERT INTO REUSED VALUES (4, '', x'', 4);"
                           "INSERT INTO REUSED VALUES (5, 'Zoë', x'00', 5);");
    odbc.addDataSource("ReusedBuffers", path);
    // The second data source reads TYPECASES in descending ID order, which adds that table's NULL
    // and overflowing rows in another sequence.
    for (const std::string& dsn : {std::string("ReusedBuffers"), adotest::typeCasesDsn()})
    {
        SCOPED_TRACE(dsn);
        auto connection = adotest::connect(dsn);
        const std::string sql = dsn == "ReusedBuffers" ? "SELECT * FROM REUSED ORDER BY ID"
                                                       : "SELECT * FROM TYPECASES ORDER BY ID DESC";
        auto buffered = adotest::query(*connection, sql);
        Recordset streamed;
        // The same query on a forward-only, read-only server cursor, which reads its values from
        // the driver when they are asked for.
        streamed.Open(sql, *connection, adOpenForwardOnly, adLockReadOnly);
        const long columns = buffered->Fields().Count();
        ASSERT_EQ(streamed.Fields().Count(), columns);
        // Both cursors advance together; the assert stops the test if the streamed one runs out
        // before the buffered one.
        for (; !buffered->IsEOF(); buffered->MoveNext(), streamed.MoveNext())
        {
            ASSERT_FALSE(streamed.IsEOF());
            // The last column first, then every column again from the first.
            for (int pass = 0; pass < 2; ++pass)
            {
                for (long k = 0; k < columns; ++k)
                {
                    // Pass 0 walks the columns from last to first and pass 1 from first to last.
                    // With 4 columns the order is 3, 2, 1, 0, then 0, 1, 2, 3, so every value is
                    // asked for twice.
                    const int i = static_cast<int>(pass == 0 ? columns - 1 - k : k);
                    SCOPED_TRACE(buffered->Fields().Item(i).Name());
                    const Field expected = buffered->Fields().Item(i);
                    const Field actual = streamed.Fields().Item(i);
                    ASSERT_EQ(actual.Status(), expected.Status());
                    // A field whose status is neither OK nor NULL, such as an overflow, need only
                    // match the status, because reading its Value throws.
                    if (expected.Status() != adFieldOK && expected.Status() != adFieldIsNull)
                        continue;
                    EXPECT_EQ(actual.Value(), expected.Value());
                    EXPECT_EQ(actual.ActualSize(), expected.ActualSize());
                }
            }
        }
        // Both cursors must run out at the same row.
        EXPECT_TRUE(streamed.IsEOF());
    }
}
