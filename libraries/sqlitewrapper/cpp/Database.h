#pragma once

#include "libraries/sqlitewrapper/cpp/EngineString.h"
#include "libraries/sqlitewrapper/cpp/Key.h"

#include <memory>

struct sqlite3;

namespace sqlite
{

// The engine's open flags (the values of SQLITE_OPEN_*), so that callers need not include the engine.
inline constexpr int OpenReadOnly = 0x1;
inline constexpr int OpenReadWrite = 0x2;
inline constexpr int OpenCreate = 0x4;
// The file may not be a symbolic link (the open fails).
inline constexpr int OpenNoFollow = 0x01000000;

// One connection to a database file. Every failure throws SqlError or one of its subclasses.
// Not copyable and not movable: queries keep a reference to their database.
class Database
{
public:
    // How long the engine waits for a lock held by another connection before it reports busy.
    static constexpr int BusyTimeoutMs = 30000;

    Database();
    // Closes the connection; a failure to close is swallowed (a destructor must not throw).
    virtual ~Database();

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the database at path (Windows-1252 text; the file system sees it as UTF-8) with the engine's
    // open flags, extended result codes and the busy timeout. Does nothing more when a connection is
    // already held. A key of length 0 leaves the database unencrypted. A non-empty key needs the page
    // codec, which this build of the engine lacks: the open then throws "Unable to decrypt database."
    // and, as after any failed keying, the connection stays held.
    void Open(const char* path, const Key& key, int flags);
    // The key is the MD5 digest of the pass phrase; a null or empty pass phrase means no key.
    void Open(const char* path, const char* passPhrase, int flags);

    bool IsOpen() const noexcept { return m_connection != nullptr; }

    // Runs every statement of the text; returns the rows changed by the last INSERT, UPDATE or DELETE.
    int Execute(const char* sql);
    // The SQL is made by the engine's printf (with %q, %Q and %w, see EngineString), then run as above.
    template <typename First, typename... Rest> int Execute(const char* format, First first, Rest... rest)
    {
        static_assert(PrintfArguments<First, Rest...>, "only numbers and C strings can be formatted");
        EngineString sql;
        sql.Format(format, first, rest...);
        return Execute(sql.CStr());
    }

    // The rows changed by the last INSERT, UPDATE or DELETE on this connection (0 when none is open).
    int Changes() const noexcept;

    // Closes the connection. On failure (statements still prepared, for example) it throws and keeps the
    // connection.
    void Close();

    // The path, key and flags given to the last Open.
    const char* Path() const noexcept { return m_path.CStr(); }
    const Key& GetKey() const noexcept { return m_key; }
    int Flags() const noexcept { return m_flags; }

    // The engine's handle, for this layer's queries; null when no connection is held.
    sqlite3* Connection() const noexcept { return m_connection.get(); }

private:
    struct Closer
    {
        void operator()(sqlite3* connection) const noexcept;
    };

    std::unique_ptr<sqlite3, Closer> m_connection;
    EngineString m_path;
    Key m_key;
    int m_flags = 0;
};

} // namespace sqlite
