/*
 * Runs a statement and presents its rows as a forward-only ADO cursor, in one of two modes chosen
 * by the cursor location at Open. With adUseClient every row is fetched into a RowStore during
 * Open, and the statement is freed. Otherwise the statement stays open, each MoveNext fetches one
 * row, and that row's columns are read only when a Field asks, in column order. ColumnReader does
 * the SQLGetData work for both modes, turning driver values, NULLs and conversion failures into a
 * Variant and a field status. Field accessors go through currentCell, which requires an open
 * recordset and a current record; m_loaded and m_chunkOffset are per-row caches reset whenever the
 * position changes.
 */
#include "platform/ado/Recordset.h"

#include "platform/CodePage.h"
#include "platform/ado/ComError.h"
#include "platform/ado/Connection.h"

#include <sql.h>
#include <sqlext.h>

namespace platform::ado
{
namespace
{

// Size of the reused SQLGetData buffer that long values are read through, piece by piece.
constexpr std::size_t kChunkBytes = 64 * 1024;

ComError closedError()
{
    return ComError(hr::ObjectClosed, "ADODB.Recordset", "Operation is not allowed when the object is closed.");
}

ComError openError()
{
    return ComError(hr::ObjectOpen, "ADODB.Recordset", "Operation is not allowed when the object is open.");
}

ComError noCurrentRecord()
{
    return ComError(hr::NoCurrentRecord, "ADODB.Recordset",
                    "Either BOF or EOF is True, or the current record has been deleted. Requested operation "
                    "requires a current record.");
}

// The outcome of one SQLGetData: a value, NULL, or a value the driver could not convert (status set).
struct Read
{
    bool isNull = false;
    long status = adFieldOK;
};

// Reads the columns of the current row, each into a Variant whose text or byte buffer it reuses.
class ColumnReader
{
public:
    // buffer and wide belong to the recordset and are reused across rows and columns. errors may
    // be null, and then failed reads still throw but leave no records behind.
    ColumnReader(const OdbcHandle& stmt, std::vector<unsigned char>& buffer, std::u16string& wide,
                 std::vector<Error>* errors)
        : m_stmt(stmt), m_buffer(buffer), m_wide(wide), m_errors(errors)
    {
    }

    void read(SQLUSMALLINT column, const ColumnInfo& info, Variant& target, long& status)
    {
        // Stored first because fixed, pieces and conversionStatus write through them rather than
        // taking them as arguments.
        m_column = column;
        m_target = &target;
        status = adFieldOK;
        switch (info.vt)
        {
        case VT_BOOL:
        {
            SQLCHAR v = 0;
            if (fixed(SQL_C_BIT, &v, sizeof v, status))
                target = Variant::fromBool(v != 0);
            return;
        }
        case VT_I1:
        case VT_I2:
        case VT_I4:
        case VT_I8:
        {
            SQLBIGINT v = 0;
            if (!fixed(SQL_C_SBIGINT, &v, sizeof v, status))
                return;
            // A value wider than the column's type (SQLite does not enforce declared types) overflows, as the
            // provider reports it, instead of wrapping.
            const int bits = info.vt == VT_I1 ? 8 : info.vt == VT_I2 ? 16 : info.vt == VT_I4 ? 32 : 64;
            // For VT_I2, bits is 16, so -32768 to 32767 pass. 40000 gives adFieldDataOverflow and
            // an empty value.
            if (bits < 64 && (v < -(SQLBIGINT{1} << (bits - 1)) || v >= (SQLBIGINT{1} << (bits - 1))))
            {
                status = adFieldDataOverflow;
                target = Variant();
                return;
            }
            if (info.vt == VT_I1)
                target = Variant::fromI1(static_cast<std::int8_t>(v));
            else if (info.vt == VT_I2)
                target = Variant::fromI2(static_cast<std::int16_t>(v));
            else if (info.vt == VT_I4)
                target = Variant::fromI4(static_cast<std::int32_t>(v));
            else
                target = Variant::fromI8(v);
            return;
        }
        case VT_UI1:
        case VT_UI2:
        case VT_UI4:
        case VT_UI8:
        {
            SQLUBIGINT v = 0;
            if (!fixed(SQL_C_UBIGINT, &v, sizeof v, status))
                return;
            const int bits = info.vt == VT_UI1 ? 8 : info.vt == VT_UI2 ? 16 : info.vt == VT_UI4 ? 32 : 64;
            // For VT_UI1, 255 passes and 256 or more overflows. VT_UI8 needs no check, since the
            // driver already delivered an unsigned 64-bit value.
            if (bits < 64 && v >= (SQLUBIGINT{1} << bits))
            {
                status = adFieldDataOverflow;
                target = Variant();
                return;
            }
            if (info.vt == VT_UI1)
                target = Variant::fromUI1(static_cast<std::uint8_t>(v));
            else if (info.vt == VT_UI2)
                target = Variant::fromUI2(static_cast<std::uint16_t>(v));
            else if (info.vt == VT_UI4)
                target = Variant::fromUI4(static_cast<std::uint32_t>(v));
            else
                target = Variant::fromUI8(v);
            return;
        }
        case VT_R4:
        {
            SQLREAL v = 0;
            if (fixed(SQL_C_FLOAT, &v, sizeof v, status))
                target = Variant::fromR4(v);
            return;
        }
        case VT_R8:
        {
            SQLDOUBLE v = 0;
            if (fixed(SQL_C_DOUBLE, &v, sizeof v, status))
                target = Variant::fromR8(v);
            return;
        }
        case VT_DECIMAL:
        {
            // The character form is portable; SQL_C_NUMERIC support differs between drivers.
            char text[128] = {};
            if (!fixed(SQL_C_CHAR, text, sizeof text, status))
                return;
            if (auto decimal = Decimal::parse(text))
            {
                target = Variant::fromDecimal(*decimal);
                return;
            }
            // The text came back from the driver but did not parse as a Decimal; the row stays
            // readable and only this field reports the failure.
            status = adFieldCantConvertValue;
            target = Variant();
            return;
        }
        case VT_DATE:
            // adDBTime columns come back as a time struct with the date parts left at DateTime's
            // defaults. Every other date type goes through the timestamp struct, so a
            // SQL_TYPE_DATE value gets a zero time.
            if (info.adoType == adDBTime)
                readTime(status);
            else
                readTimestamp(status);
            return;
        case VT_ARRAY | VT_UI1:
            readBinary(status);
            return;
        // VT_BSTR: character, wide character and GUID columns, and every driver-specific type
        // mapped through kOtherType.
        default:
            readText(status);
            return;
        }
    }

private:
    // Reads a fixed-size value; false when the result is NULL or unconvertible (the target holds that then).
    bool fixed(SQLSMALLINT cType, void* target, SQLLEN size, long& status)
    {
        SQLLEN indicator = 0;
        // The size passed to SQLGetData is the full target buffer. For SQL_C_CHAR in the decimal
        // case that is 128 bytes including the terminator.
        const SQLRETURN rc = SQLGetData(m_stmt.get(), m_column, cType, target, size, &indicator);
        if (!SQL_SUCCEEDED(rc))
        {
            status = conversionStatus();
            *m_target = Variant();
            return false;
        }
        if (indicator == SQL_NULL_DATA)
        {
            status = adFieldIsNull;
            *m_target = Variant::null();
            return false;
        }
        return true;
    }

    // A failed SQLGetData: a value the driver cannot convert gives a field status; anything else fails the
    // read.
    long conversionStatus()
    {
        // The first record's SQLSTATE decides. 22003 (numeric value out of range) and 22008
        // (datetime field overflow) give overflow; other class 22 data exceptions and 07006
        // (restricted data type attribute violation) give cannot-convert. In those cases only the
        // field is marked and reading continues. Anything else is copied to the connection's
        // Errors and thrown, failing the fetch or value read.
        std::vector<Error> records = diagnostics(m_stmt);
        const std::string state = records.empty() ? std::string() : records.front().SQLState;
        if (state == "22003" || state == "22008")
            return adFieldDataOverflow;
        if (state.starts_with("22") || state == "07006")
            return adFieldCantConvertValue;
        if (m_errors != nullptr)
            *m_errors = records;
        if (records.empty())
            throw ComError(hr::Unspecified, "ODBC", "The driver could not deliver a value.");
        throw ComError(records.front().Number, "ODBC", records.front().Description);
    }

    void readTimestamp(long& status)
    {
        SQL_TIMESTAMP_STRUCT ts = {};
        if (fixed(SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, status))
            *m_target = Variant::fromDate(
                DateTime{ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second, ts.fraction});
    }

    void readTime(long& status)
    {
        SQL_TIME_STRUCT t = {};
        if (!fixed(SQL_C_TYPE_TIME, &t, sizeof t, status))
            return;
        DateTime value;
        value.hour = t.hour;
        value.minute = t.minute;
        value.second = t.second;
        *m_target = Variant::fromDate(value);
    }

    // Reads a long value piece by piece, handing each to append(data, bytes, remaining), remaining being the
    // bytes the driver still has including this piece (0 when it does not say); false when the result is NULL or
    // unconvertible (the target holds that then). The indicator gives the remaining length or SQL_NO_TOTAL;
    // each piece but the last fills the buffer less the terminator that the C type carries.
    template <typename Append> bool pieces(SQLSMALLINT cType, std::size_t terminator, long& status, Append append)
    {
        // With the 64 KiB buffer, binary pieces hold 65536 bytes and text pieces 65534, because
        // the driver ends every SQL_C_WCHAR piece with a 2-byte terminator.
        const std::size_t room = m_buffer.size() - terminator;
        for (;;)
        {
            SQLLEN indicator = 0;
            const SQLRETURN rc = SQLGetData(m_stmt.get(), m_column, cType, m_buffer.data(),
                                            static_cast<SQLLEN>(m_buffer.size()), &indicator);
            // Reached when the previous piece had an unknown total (SQL_NO_TOTAL) and turned out
            // to be the last one; everything read so far stands.
            if (rc == SQL_NO_DATA)
                return true;
            if (!SQL_SUCCEEDED(rc))
            {
                status = conversionStatus();
                *m_target = Variant();
                return false;
            }
            if (indicator == SQL_NULL_DATA)
            {
                status = adFieldIsNull;
                *m_target = Variant::null();
                return false;
            }
            // For example, 100000 bytes of binary: the first call reports 100000 and hands over
            // 65536 bytes with remaining 100000; the second reports 34464 and ends the value. A
            // piece with SQL_SUCCESS_WITH_INFO but an indicator within room is taken as the last.
            const bool more =
                rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > static_cast<SQLLEN>(room));
            append(m_buffer.data(), more ? room : static_cast<std::size_t>(indicator),
                   indicator == SQL_NO_TOTAL ? std::size_t{0} : static_cast<std::size_t>(indicator));
            if (!more)
                return true;
        }
    }

    void readBinary(long& status)
    {
        std::vector<std::uint8_t>& bytes = m_target->bytesToFill();
        pieces(SQL_C_BINARY, 0, status, [&](const unsigned char* data, std::size_t size, std::size_t remaining) {
            // Room for the whole value at once: a photo of some megabytes is not copied over and over while its
            // vector doubles.
            if (bytes.empty() && remaining > size)
                bytes.reserve(remaining);
            bytes.insert(bytes.end(), data, data + size);
        });
    }

    void readText(long& status)
    {
        // m_wide is shared by all text columns, so it is emptied before each value gathers its
        // pieces.
        m_wide.clear();
        if (!pieces(SQL_C_WCHAR, sizeof(SQLWCHAR), status, [&](const unsigned char* data, std::size_t size, std::size_t) {
                const auto* wide = reinterpret_cast<const SQLWCHAR*>(data);
                m_wide.append(wide, wide + size / sizeof(SQLWCHAR));
            }))
            return;
        // Converted once, after all pieces are joined, so a character whose UTF-16 units fall in
        // two pieces converts as one character.
        utf16ToAnsi(m_wide, m_target->textToFill());
    }

    const OdbcHandle& m_stmt;
    std::vector<unsigned char>& m_buffer;
    std::u16string& m_wide;
    std::vector<Error>* m_errors;
    SQLUSMALLINT m_column = 0;
    Variant* m_target = nullptr;
};

// Fails with the statement's diagnostics moved into errors. On success, each column is already
// mapped to its ADO type.
std::vector<ColumnInfo> describeColumns(const OdbcHandle& stmt, std::vector<Error>& errors)
{
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(stmt.get(), &count)))
        throw odbcError(stmt, "describe the result", &errors);
    std::vector<ColumnInfo> columns(static_cast<std::size_t>(count));
    for (SQLSMALLINT i = 1; i <= count; ++i)
    {
        ColumnInfo& column = columns[static_cast<std::size_t>(i - 1)];
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
        if (!SQL_SUCCEEDED(SQLDescribeColW(stmt.get(), static_cast<SQLUSMALLINT>(i), name, 256, &nameLength, &type,
                                           &size, &digits, &nullable)))
            throw odbcError(stmt, "describe a result column", &errors);
        // On truncation nameLength reports the full name length, so the copy is clamped to the 255
        // characters the buffer holds.
        column.name = utf16ToAnsi(std::u16string(name, name + std::min<SQLSMALLINT>(nameLength, 255)));
        column.sqlType = type;
        column.columnSize = size;
        column.decimalDigits = digits;
        column.nullable = nullable != SQL_NO_NULLS;
        SQLLEN isUnsigned = SQL_FALSE;
        // If the driver does not answer SQL_DESC_UNSIGNED, isUnsigned stays false and integer
        // columns map to signed types.
        if (SQL_SUCCEEDED(SQLColAttributeW(stmt.get(), static_cast<SQLUSMALLINT>(i), SQL_DESC_UNSIGNED, nullptr, 0,
                                           nullptr, &isUnsigned)))
            column.isUnsigned = isUnsigned == SQL_TRUE;
        mapColumnType(column);
    }
    return columns;
}

} // namespace

Recordset::Recordset() = default;

Recordset::~Recordset() = default;

void Recordset::SetCursorLocation(long location)
{
    // Cursor location, cursor type and lock type can only change while closed; the location
    // decides the mode at the next Open.
    if (m_open)
        throw openError();
    m_cursorLocation = location;
}

void Recordset::SetCursorType(long type)
{
    if (m_open)
        throw openError();
    m_cursorType = type;
}

void Recordset::SetLockType(long type)
{
    if (m_open)
        throw openError();
    m_lockType = type;
}

void Recordset::Open(std::string_view sql, Connection& connection, long cursorType, long lockType, long)
{
    if (m_open)
        throw openError();
    if (connection.State() != adStateOpen)
        throw ComError(hr::ObjectClosed, "ADODB.Recordset",
                       "Operation is not allowed when the object is closed.");
    // Unspecified arguments keep whatever the setters stored earlier.
    if (cursorType != adOpenUnspecified)
        m_cursorType = cursorType;
    if (lockType != adLockUnspecified)
        m_lockType = lockType;
    std::vector<Error>& errors = connection.errorsForUpdate();
    // Cleared so the connection's Errors holds only this Open's diagnostics.
    errors.clear();

    auto stmt = std::make_shared<OdbcHandle>(OdbcHandle::allocate(OdbcHandle::Statement, &connection.handle()));
    // A driver without query time-outs still runs the statement.
    SQLSetStmtAttrW(stmt->get(), SQL_ATTR_QUERY_TIMEOUT,
                    reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(connection.CommandTimeout())), 0);
    // The connection adapts the SQL text first. The result is converted to UTF-16 and
    // null-terminated, as SQL_NTS requires.
    const std::u16string wide = ansiToUtf16(connection.sqlForDriver(sql));
    std::vector<SQLWCHAR> text(wide.begin(), wide.end());
    text.push_back(0);
    const SQLRETURN rc = SQLExecDirectW(stmt->get(), text.data(), SQL_NTS);
    // SQL_NO_DATA is accepted, as for a searched UPDATE that matched no row; the recordset then
    // opens with whatever columns the driver describes.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        throw odbcError(*stmt, "run the statement", &errors);

    // Described before any member changes, so a failure here leaves the recordset closed and in
    // its earlier state.
    std::vector<ColumnInfo> columns = describeColumns(*stmt, errors);
    m_buffer.resize(kChunkBytes);
    m_columns = std::move(columns);
    m_loaded.assign(m_columns.size(), std::nullopt);
    m_chunkOffset.assign(m_columns.size(), 0);
    m_position = 0;
    m_streamEnd = false;
    m_buffered = m_cursorLocation == adUseClient;
    m_connection = &connection;

    if (m_buffered)
    {
        m_rows = RowStore(m_columns.size(), m_spillThreshold);
        if (!m_columns.empty())
        {
            m_stmt = std::move(stmt);
            // On a failed fetch the partial store and the statement are dropped, and m_open is
            // never set, so the recordset stays closed.
            try
            {
                while (!m_streamEnd)
                    fetchRow();
            }
            catch (...)
            {
                m_stmt.reset();
                m_rows.clear();
                throw;
            }
            m_stmt.reset();
        }
        // Buffered mode decides EOF from m_position and the row count, so the flag set by the
        // fetch loop is cleared.
        m_streamEnd = false;
    }
    else
    {
        m_rows.clear();
        m_current.assign(m_columns.size(), Cell{});
        m_readColumns = 0;
        m_stmt = std::move(stmt);
        connection.adoptStatement(m_stmt);
        // A result without columns is at EOF at once. Otherwise the first row is fetched now, so
        // IsEOF is right straight after Open.
        if (m_columns.empty())
            m_streamEnd = true;
        else
            fetchRow();
    }
    // Set last, so any throw above leaves the recordset closed.
    m_open = true;
}

// Fetches the next row of the statement: its values appended to the store when buffered; when streaming, the
// values are read only when asked for. Sets m_streamEnd when the result has no further row.
void Recordset::fetchRow()
{
    std::vector<Error>* errors = &m_connection->errorsForUpdate();
    const SQLRETURN rc = SQLFetch(m_stmt->get());
    // The end of the result is not an error: the flag makes IsEOF true, and no values are read.
    if (rc == SQL_NO_DATA)
    {
        m_streamEnd = true;
        return;
    }
    if (!SQL_SUCCEEDED(rc))
        throw odbcError(*m_stmt, "fetch a row", errors);
    if (!m_buffered)
    {
        // Streaming: no value is read here. Resetting the count makes the next value request read
        // the new row's columns afresh through readUpTo.
        m_readColumns = 0;
        return;
    }
    ColumnReader reader(*m_stmt, m_buffer, m_wide, errors);
    for (std::size_t i = 0; i < m_columns.size(); ++i)
    {
        long status = adFieldOK;
        // Each value goes through the single m_scratch Variant before the store takes it with its
        // status.
        reader.read(static_cast<SQLUSMALLINT>(i + 1), m_columns[i], m_scratch, status);
        m_rows.add(m_scratch, status);
    }
}

// Streaming: reads the current row's values up to column, in column order as every driver allows, each into
// the Variant of the previous row (its buffer reused). A column never asked for is never read.
void Recordset::readUpTo(std::size_t column) const
{
    if (!statementAlive())
        throw closedError();
    ColumnReader reader(*m_stmt, m_buffer, m_wide, &m_connection->errorsForUpdate());
    // Reads every unread column through the asked one. Asking for column 3 first reads 0 to 3; a
    // later request for column 1 is served from m_current without a driver call.
    while (m_readColumns <= column)
    {
        Cell& cell = m_current[m_readColumns];
        reader.read(static_cast<SQLUSMALLINT>(m_readColumns + 1), m_columns[m_readColumns], cell.value, cell.status);
        // The text or byte length is kept for ActualSize and GetChunk; other types store 0.
        cell.size = cell.value.vt() == VT_BSTR                ? cell.value.text().size()
                    : cell.value.vt() == (VT_ARRAY | VT_UI1) ? cell.value.bytes().size()
                                                               : 0;
        ++m_readColumns;
    }
}

void Recordset::Close()
{
    // Closing a closed recordset throws. Closing drops the statement and all per-result state, so
    // a new Open starts clean.
    if (!m_open)
        throw closedError();
    m_stmt.reset();
    m_rows.clear();
    m_current.clear();
    m_readColumns = 0;
    m_columns.clear();
    m_loaded.clear();
    m_chunkOffset.clear();
    m_connection = nullptr;
    m_open = false;
}

void Recordset::requireOpen() const
{
    if (!m_open)
        throw closedError();
}

long Recordset::RecordCount() const
{
    requireOpen();
    // -1 when streaming, since the number of rows is unknown until the end is reached.
    return m_buffered ? static_cast<long>(m_rows.rowCount()) : -1;
}

bool Recordset::IsEOF() const
{
    requireOpen();
    // Buffered: the position has passed the last stored row. Streaming: the last fetch found no
    // row.
    return m_buffered ? m_position >= m_rows.rowCount() : m_streamEnd;
}

bool Recordset::IsBOF() const
{
    requireOpen();
    // Without MovePrevious the cursor is before the first row only when there is no row at all.
    return m_buffered ? m_rows.rowCount() == 0 : (m_streamEnd && m_position == 0);
}

void Recordset::MoveFirst()
{
    requireOpen();
    // An empty result has no first row to move to.
    if (IsEOF() && IsBOF())
        throw noCurrentRecord();
    // Streaming cannot rewind; at position 0 the move only resets the per-row caches, and GetChunk
    // starts over.
    if (!m_buffered && m_position != 0)
        throw ComError(hr::Unspecified, "ADODB.Recordset",
                       "Rowset does not support fetching backward.");
    m_position = 0;
    m_loaded.assign(m_columns.size(), std::nullopt);
    m_chunkOffset.assign(m_columns.size(), 0);
}

void Recordset::MoveNext()
{
    requireOpen();
    // At EOF there is no next row.
    if (IsEOF())
        throw noCurrentRecord();
    // The position counts rows moved past. Streaming uses it only for IsBOF and MoveFirst.
    ++m_position;
    m_loaded.assign(m_columns.size(), std::nullopt);
    m_chunkOffset.assign(m_columns.size(), 0);
    if (!m_buffered)
    {
        if (!statementAlive())
            throw closedError();
        fetchRow();
    }
}

FieldList Recordset::Fields() const
{
    requireOpen();
    return FieldList(*this);
}

const Cell& Recordset::currentCell(int column) const
{
    requireOpen();
    // IsEOF and IsBOF, without checking the state three times for every value.
    if (m_buffered ? m_position >= m_rows.rowCount() : m_streamEnd)
        throw noCurrentRecord();
    if (m_buffered)
        return m_rows.cell(m_position, static_cast<std::size_t>(column));
    const auto index = static_cast<std::size_t>(column);
    // Streaming cells are read from the driver on first request, which also reads any earlier
    // unread columns.
    if (index >= m_readColumns)
        readUpTo(index);
    return m_current[index];
}

const Variant& Recordset::valueOf(int column) const
{
    const Cell& cell = currentCell(column);
    // Status values other than OK and null make Value throw. Status still returns them, so the
    // cause can be checked.
    if (cell.status != adFieldOK && cell.status != adFieldIsNull)
        throw ComError(hr::ErrorsOccurred, "ADODB.Field",
                       "Multiple-step OLE DB operation generated errors. Check each OLE DB status value, if "
                       "available. No work was done.");
    if (!cell.spilled())
        return cell.value;
    // A spilled cell is loaded from the store once per row and cached in m_loaded until the
    // position changes.
    auto& loaded = m_loaded[static_cast<std::size_t>(column)];
    if (!loaded)
        loaded = m_rows.load(cell);
    return *loaded;
}

long Recordset::statusOf(int column) const
{
    return currentCell(column).status;
}

std::int64_t Recordset::actualSizeOf(int column) const
{
    const Cell& cell = currentCell(column);
    // The size comes from the stored Variant's type. VT_I8, VT_UI8, VT_R8 and VT_DATE fall to the
    // default 8.
    switch (cell.value.vt())
    {
    case VT_NULL:
    case VT_EMPTY:
        return 0;
    case VT_BSTR:
    case VT_ARRAY | VT_UI1:
        return static_cast<std::int64_t>(cell.size);
    case VT_BOOL:
    case VT_I2:
    case VT_UI2:
        return 2;
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
        return 4;
    case VT_DECIMAL:
        return 19; // the provider's numeric structure
    default:
        return 8;
    }
}

Variant Recordset::chunkOf(int column, long count) const
{
    // Reached through currentCell, so BOF, EOF and a closed recordset throw before any chunk
    // logic.
    const Cell& cell = currentCell(column);
    if (cell.value.vt() != VT_BSTR && cell.value.vt() != (VT_ARRAY | VT_UI1))
    {
        if (cell.value.isNull())
            return Variant::null();
        throw ComError(hr::Unspecified, "ADODB.Field", "GetChunk needs a text or binary field.");
    }
    std::uint64_t& offset = m_chunkOffset[static_cast<std::size_t>(column)];
    // Once the offset reaches the stored size, or for a count of 0 or less, the result is null and
    // the offset stays. For size 10 and count 4, successive calls return bytes 0–4, 4–8 and 8–10,
    // and then null.
    if (offset >= cell.size || count <= 0)
        return Variant::null();
    const std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(count), cell.size - offset);
    std::vector<std::uint8_t> bytes;
    // A spilled cell reads only the requested range from the store, without loading the whole
    // value.
    if (cell.spilled())
        bytes = m_rows.readRange(cell, offset, n);
    else if (cell.value.vt() == VT_BSTR)
        bytes.assign(cell.value.text().begin() + static_cast<std::ptrdiff_t>(offset),
                     cell.value.text().begin() + static_cast<std::ptrdiff_t>(offset + n));
    else
        bytes.assign(cell.value.bytes().begin() + static_cast<std::ptrdiff_t>(offset),
                     cell.value.bytes().begin() + static_cast<std::ptrdiff_t>(offset + n));
    offset += n;
    // Text chunks are returned as text and binary chunks as a byte array, both taken from the same
    // byte slice.
    if (cell.value.vt() == VT_BSTR)
        return Variant::fromText(std::string(bytes.begin(), bytes.end()));
    return Variant::fromBytes(std::move(bytes));
}

} // namespace platform::ado
