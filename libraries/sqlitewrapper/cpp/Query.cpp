/*
 * Query passes every call to QueryImp, which owns the prepared statement, a copy of the SQL, the
 * unread rest of that SQL and a reusable error-text buffer. The usual order is: prepare (in the
 * constructor or through Prepare), bind, then Step until it returns false or call Execute, read
 * columns and Reset to run again. Finalize, or destroying the query, releases the statement. Each
 * operation that needs a statement goes through statement(where), which throws code -1 naming the
 * caller when none is held. Step failures go through raiseStepFailure, which resets the statement
 * before it throws.
 */
#include "libraries/sqlitewrapper/cpp/Query.h"

#include "libraries/sqlitewrapper/cpp/Database.h"
#include "libraries/sqlitewrapper/cpp/EngineString.h"
#include "libraries/sqlitewrapper/cpp/SqlError.h"

#include <sqlite3.h>

namespace sqlite
{

// The state behind a Query: its database, the statement and the texts it keeps (all in engine memory).
class QueryImp
{
public:
    explicit QueryImp(Database& owner) : m_owner(owner) {}
    virtual ~QueryImp() = default;

    QueryImp(const QueryImp&) = delete;
    QueryImp& operator=(const QueryImp&) = delete;

    // The SQL is copied and the previous statement is finalized before the connection is checked.
    // A null or empty text leaves no statement and returns quietly, and Prepare then throws code
    // 101.
    void prepare(const char* sql)
    {
        m_sql.Assign(sql);
        m_rest = m_sql.Get();
        finalize();
        sqlite3* connection = m_owner.Connection();
        CheckResult(connection != nullptr, -1, nullptr, "sqlite::QueryImp::prepare", "No database",
                    m_sql.CStr());
        if (m_rest == nullptr)
            return;
        const char* tail = nullptr;
        sqlite3_stmt* prepared = nullptr;
        const int result = sqlite3_prepare_v2(connection, m_rest, -1, &prepared, &tail);
        // The returned handle is taken into the unique_ptr before the result is checked, so it is
        // freed even when the check throws.
        m_statement.reset(prepared);
        CheckResult(result == SQLITE_OK, result, connection, "sqlite::QueryImp::prepare", "failed",
                    m_sql.CStr());
        // The tail points into m_sql after the first statement; it is stored, and only the first
        // statement is ever prepared.
        m_rest = tail;
    }

    void finalize()
    {
        if (m_statement == nullptr)
            return;
        // The statement is gone whatever the result says.
        const int result = sqlite3_finalize(m_statement.release());
        CheckResult(result == SQLITE_OK, result, m_owner.Connection(), "sqlite::QueryImp::finalize",
                    "failed");
    }

    // The statement, checked to exist on behalf of the named operation.
    sqlite3_stmt* statement(const char* where) const
    {
        CheckResult(m_statement != nullptr, -1, nullptr, where, "No prepared statement");
        return m_statement.get();
    }

    // A failed step is reported here, once: the statement is reset so that a later finalize (or the
    // next prepare) does not repeat the same failure, and it can run again with the next values.
    [[noreturn]] void raiseStepFailure(int result, const char* where)
    {
        // The message is copied before the reset, which may replace the connection's error
        // message.
        const EngineString message(sqlite3_errmsg(m_owner.Connection()));
        sqlite3_reset(m_statement.get());
        RaiseSqlError(result, message.CStr(), where, "failed");
    }

    bool hasStatement() const noexcept { return m_statement != nullptr; }

    void checkBound(int result) const
    {
        CheckResult(result == SQLITE_OK, result, m_owner.Connection(), "sqlite::Query::Bind", "failed");
    }

    int parameterIndex(const char* name)
    {
        const int index = sqlite3_bind_parameter_index(statement("sqlite::Query::Bind"), name ? name : "");
        // The engine returns 0 when no parameter has that name. The name must include its prefix,
        // ":id" rather than "id".
        if (index == 0)
        {
            // The buffer can be reused because SqlError copies its text into its own strings.
            m_errorText.Format("Request for non-existent parameter \"%s\"", name ? name : "");
            RaiseSqlError(-1, "", "sqlite::Query::Bind", m_errorText.CStr());
        }
        return index;
    }

    Database& owner() const noexcept { return m_owner; }
    const char* sql() const noexcept { return m_sql.CStr(); }
    EngineString& errorText() noexcept { return m_errorText; }

private:
    struct Finalizer
    {
        // A destructor must not throw; the statement is freed whatever the result.
        void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
    };

    Database& m_owner;
    std::unique_ptr<sqlite3_stmt, Finalizer> m_statement;
    EngineString m_errorText;
    EngineString m_sql;
    const char* m_rest = nullptr;
};

// Unlike Prepare, a null or empty SQL here leaves the query without a statement and does not
// throw.
Query::Query(Database& database, const char* sql) : m_imp(std::make_unique<QueryImp>(database))
{
    if (sql != nullptr && *sql != '\0')
        m_imp->prepare(sql);
}

Query::~Query() = default;

void Query::Prepare(const char* sql)
{
    m_imp->prepare(sql);
    if (!m_imp->hasStatement())
        RaiseSqlError(SQLITE_DONE, "", "sqlite::Query::Prepare", "no statement to prepare");
}

void Query::Bind(int index, const char* text)
{
    sqlite3_stmt* statement = m_imp->statement("sqlite::Query::Bind");
    // SQLITE_TRANSIENT makes the engine copy the text, so the caller's buffer may go away as soon
    // as Bind returns.
    m_imp->checkBound(text ? sqlite3_bind_text(statement, index, text, -1, SQLITE_TRANSIENT)
                           : sqlite3_bind_null(statement, index));
}

void Query::Bind(int index, long long value)
{
    m_imp->checkBound(sqlite3_bind_int64(m_imp->statement("sqlite::Query::Bind"), index, value));
}

void Query::Bind(int index, double value)
{
    m_imp->checkBound(sqlite3_bind_double(m_imp->statement("sqlite::Query::Bind"), index, value));
}

void Query::BindNull(int index)
{
    m_imp->checkBound(sqlite3_bind_null(m_imp->statement("sqlite::Query::Bind"), index));
}

void Query::Bind(const char* name, const char* text)
{
    // The name is turned into an index first; the index overload then binds the value and checks
    // the result.
    Bind(m_imp->parameterIndex(name), text);
}

void Query::Bind(const char* name, long long value)
{
    Bind(m_imp->parameterIndex(name), value);
}

void Query::Bind(const char* name, double value)
{
    Bind(m_imp->parameterIndex(name), value);
}

void Query::BindNull(const char* name)
{
    BindNull(m_imp->parameterIndex(name));
}

void Query::ClearBindings()
{
    sqlite3_clear_bindings(m_imp->statement("sqlite::Query::ClearBindings"));
}

void Query::Reset()
{
    // The result repeats the last step's failure, which Step already threw; the reset itself cannot fail.
    sqlite3_reset(m_imp->statement("sqlite::Query::Reset"));
}

bool Query::Step()
{
    // Any result other than a row or done, such as SQLITE_BUSY after the busy timeout, throws
    // through raiseStepFailure, so the function never runs off its end.
    const int result = sqlite3_step(m_imp->statement("sqlite::Query::Step"));
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    m_imp->raiseStepFailure(result, "sqlite::Query::Step");
}

int Query::Execute()
{
    sqlite3_stmt* statement = m_imp->statement("sqlite::Query::Execute");
    int result = SQLITE_ROW;
    // Rows are stepped past and thrown away: an INSERT ends on its first step, while a SELECT with
    // three rows steps ROW, ROW, ROW, DONE.
    while (result == SQLITE_ROW)
        result = sqlite3_step(statement);
    if (result != SQLITE_DONE)
        m_imp->raiseStepFailure(result, "sqlite::Query::Execute");
    sqlite3_reset(statement);
    // sqlite3_changes counts the connection's last INSERT, UPDATE or DELETE, so after a SELECT it
    // reports an earlier statement's count.
    return sqlite3_changes(m_imp->owner().Connection());
}

void Query::Finalize()
{
    // The check comes first, so a second Finalize throws "No prepared statement" instead of doing
    // nothing.
    m_imp->statement("sqlite::Query::Finalize");
    m_imp->finalize();
}

int Query::FindColumn(const char* name)
{
    m_imp->statement("sqlite::Query::FindColumn");
    const int index = find_column(name);
    if (index < 0)
    {
        EngineString& errorText = m_imp->errorText();
        errorText.Format("Request for non-existent column \"%s\"", name ? name : "");
        RaiseSqlError(-1, "", "sqlite::Query::FindColumn", errorText.CStr());
    }
    return index;
}

int Query::find_column(const char* name)
{
    sqlite3_stmt* statement = m_imp->statement("sqlite::Query::find_column");
    const char* wanted = name ? name : "";
    const int count = sqlite3_column_count(statement);
    // A linear search that stops at the first match, so with two result columns named id, index 0
    // wins.
    for (int index = 0; index < count; ++index)
    {
        const char* columnName = sqlite3_column_name(statement, index);
        // ASCII-only letter case, whatever the C locale says.
        if (sqlite3_stricmp(columnName ? columnName : "", wanted) == 0)
            return index;
    }
    return -1;
}

const char* Query::StringColumn(const char* name)
{
    sqlite3_stmt* statement = m_imp->statement("sqlite::Query::StringColumn");
    const int index = FindColumn(name);
    // The value is read as text whatever its stored type; the name is looked up again on every
    // call.
    return reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
}

const char* Query::Sql() const noexcept
{
    return m_imp->sql();
}

} // namespace sqlite
