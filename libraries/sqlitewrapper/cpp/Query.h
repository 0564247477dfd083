#pragma once

#include "libraries/sqlitewrapper/cpp/Database.h"
#include "libraries/sqlitewrapper/cpp/EngineString.h"

#include <memory>

namespace sqlite
{

class QueryImp;

// One prepared statement at a time on a database: prepare, bind values, step through the rows and read
// columns by name. Only the first statement of a text is prepared; several statements in one text are for
// Database::Execute. Every failure throws SqlError or one of its subclasses; an operation that needs a
// statement throws "No prepared statement" (code -1) without one.
// Not copyable and not movable; the database must outlive the query.
class Query
{
public:
    // With a non-empty SQL its first statement is prepared at once.
    explicit Query(Database& database, const char* sql = nullptr);
    // Finalizes a remaining statement; a failure is swallowed (a destructor must not throw).
    virtual ~Query();

    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Prepares the first statement of the text, after finalizing the one before. A text with no statement
    // (only blanks or comments) throws "no statement to prepare", code 101.
    void Prepare(const char* sql);
    // The SQL is made by the engine's printf (with %q, %Q and %w, see EngineString), then as above.
    template <typename First, typename... Rest> void Prepare(const char* format, First first, Rest... rest)
    {
        static_assert(PrintfArguments<First, Rest...>, "only numbers and C strings can be formatted");
        EngineString sql;
        sql.Format(format, first, rest...);
        Prepare(sql.CStr());
    }

    // Binds a value to a parameter ("?", "?NNN", ":name", "@name" or "$name"); indexes start at 1.
    // Text is copied, as bytes; a null text binds SQL NULL. Values stay bound across Reset.
    void Bind(int index, const char* text);
    void Bind(int index, long long value);
    void Bind(int index, long value) { Bind(index, static_cast<long long>(value)); }
    void Bind(int index, int value) { Bind(index, static_cast<long long>(value)); }
    void Bind(int index, double value);
    void BindNull(int index);
    // By the parameter's name with its prefix (":id"); an unknown name throws
    // "Request for non-existent parameter "<name>"", code -1.
    void Bind(const char* name, const char* text);
    void Bind(const char* name, long long value);
    void Bind(const char* name, long value) { Bind(name, static_cast<long long>(value)); }
    void Bind(const char* name, int value) { Bind(name, static_cast<long long>(value)); }
    void Bind(const char* name, double value);
    void BindNull(const char* name);
    // Sets every parameter back to NULL.
    void ClearBindings();

    // Makes the statement ready to run again from the start, keeping the bound values.
    void Reset();

    // True for a row, false when the statement is done.
    bool Step();

    // Runs the statement to its end (rows are skipped), resets it for the next values and returns the rows
    // it changed. Made for a statement run once per set of bound values.
    int Execute();

    void Finalize();

    // The index of the first result column with that name (letter case ignored); an absent name throws
    // "Request for non-existent column "<name>"", code -1.
    int FindColumn(const char* name);
    // As FindColumn, but -1 when the name is absent.
    int find_column(const char* name);

    // The text of the named column in the current row; null for SQL NULL. The text belongs to the
    // statement and stays valid until the next Step, Reset or Finalize.
    const char* StringColumn(const char* name);

    // The SQL last given; the empty text when none.
    const char* Sql() const noexcept;

private:
    std::unique_ptr<QueryImp> m_imp;
};

} // namespace sqlite
