#pragma once

// The ADO Recordset of the database layer. With the client-side cursor (adUseClient) Open fetches the whole
// result and releases the statement: RecordCount is exact, MoveFirst returns to the first row, and nothing
// stays busy on the connection. With the server-side cursor (the default, as in ADO) rows are fetched one by
// one and a value is read from the driver when it is first asked for: RecordCount is -1 and MoveFirst is
// allowed only on the first row. The existence probes use it, so they never load a whole table, and so do
// queries whose rows are read once, whose memory then does not grow with the result.

#include "platform/ado/AdoEnums.h"
#include "platform/ado/Field.h"
#include "platform/ado/OdbcHandle.h"
#include "platform/ado/RowStore.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ado
{

class Connection;

class Recordset
{
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Set while closed (ComError adErrObjectOpen otherwise).
    long CursorLocation() const { return m_cursorLocation; }
    void SetCursorLocation(long location);
    long CursorType() const { return m_cursorType; }
    void SetCursorType(long type);
    long LockType() const { return m_lockType; }
    void SetLockType(long type);

    // Runs the SQL text (1252) on the open connection. cursorType and lockType override the properties unless
    // unspecified; locks are not taken (the source is only read). Throws ComError, with the driver's records
    // in the connection's Errors.
    void Open(std::string_view sql, Connection& connection, long cursorType = adOpenUnspecified,
              long lockType = adLockUnspecified, long options = adCmdText);
    long State() const { return m_open ? adStateOpen : adStateClosed; }
    // ComError adErrObjectClosed when not open.
    void Close();

    // The number of rows; -1 for a server-side cursor.
    long RecordCount() const;
    bool IsEOF() const;
    bool IsBOF() const;
    // ComError adErrNoCurrentRecord on an empty result; adErrFeature... on a server-side cursor past row 1.
    void MoveFirst();
    // ComError adErrNoCurrentRecord at EOF.
    void MoveNext();

    FieldList Fields() const;

    // The spill threshold of the client-side cursor's large values (bytes or characters).
    void setSpillThreshold(std::size_t threshold) { m_spillThreshold = threshold; }

private:
    friend class Field;
    friend class FieldList;

    void requireOpen() const;
    bool statementAlive() const { return m_stmt && *m_stmt; }
    void fetchRow();
    void readUpTo(std::size_t column) const;
    const Cell& currentCell(int column) const;
    const Variant& valueOf(int column) const;
    Variant chunkOf(int column, long count) const;
    long statusOf(int column) const;
    std::int64_t actualSizeOf(int column) const;

    long m_cursorLocation = adUseServer;
    long m_cursorType = adOpenForwardOnly;
    long m_lockType = adLockReadOnly;
    std::size_t m_spillThreshold = RowStore::kDefaultSpillThreshold;

    bool m_open = false;
    bool m_buffered = false;
    std::vector<ColumnInfo> m_columns;
    RowStore m_rows{0, 0};
    std::size_t m_position = 0; // buffered: the current row; streaming: the number of rows passed
    bool m_streamEnd = false;   // streaming: no current row left

    // While rows are fetched; afterwards only for the server-side cursor. The connection frees it when it
    // closes first, which leaves the handle empty here.
    std::shared_ptr<OdbcHandle> m_stmt;
    Connection* m_connection = nullptr;
    mutable std::vector<unsigned char> m_buffer;
    mutable std::u16string m_wide;
    // Buffered: the value being stored. Streaming: the current row's values, of which the first
    // m_readColumns have been read.
    Variant m_scratch;
    mutable std::vector<Cell> m_current;
    mutable std::size_t m_readColumns = 0;

    // The current row's spilled values once read, and how far GetChunk has read each field.
    mutable std::vector<std::optional<Variant>> m_loaded;
    mutable std::vector<std::uint64_t> m_chunkOffset;
};

} // namespace platform::ado
