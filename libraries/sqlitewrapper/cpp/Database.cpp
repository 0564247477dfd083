#include "libraries/sqlitewrapper/cpp/Database.h"

#include "libraries/sqlitewrapper/cpp/SqlError.h"
#include "platform/CodePage.h"

#include <sqlite3.h>

#include <string>

namespace sqlite
{

static_assert(OpenReadOnly == SQLITE_OPEN_READONLY);
static_assert(OpenReadWrite == SQLITE_OPEN_READWRITE);
static_assert(OpenCreate == SQLITE_OPEN_CREATE);
static_assert(OpenNoFollow == SQLITE_OPEN_NOFOLLOW);

namespace
{

// Debian's engine is built without the page codec (there is no sqlite3_key). Without a key nothing needs
// keying; with one the keying cannot succeed.
int applyKey(sqlite3*, const Key& key)
{
    return key.length == 0 ? SQLITE_OK : SQLITE_ERROR;
}

constexpr const char* NoCodecMessage = "encryption is not available in this build";

} // namespace

void Database::Closer::operator()(sqlite3* connection) const noexcept
{
    // Only reached when Close failed: close_v2 frees the connection once its last statement is finalized.
    sqlite3_close_v2(connection);
}

Database::Database() = default;

Database::~Database()
{
    try
    {
        Close();
    }
    catch (const XException&)
    {
        // The owner is going away; the Closer still releases the connection.
    }
}

void Database::Open(const char* path, const Key& key, int flags)
{
    m_path.Assign(path);
    m_key = key;
    m_flags = flags;
    if (m_connection)
        return;

    const std::string utf8Path = platform::ansiToUtf8(m_path.CStr());
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(utf8Path.c_str(), &raw, flags, nullptr);
    std::unique_ptr<sqlite3, Closer> connection(raw);
    // The engine may hand back a handle even when the open failed; the Closer drops it.
    CheckResult(opened == SQLITE_OK, opened, nullptr, "sqlite::Database::Open", m_path.CStr());

    sqlite3_extended_result_codes(connection.get(), 1);
    sqlite3_busy_timeout(connection.get(), BusyTimeoutMs);
    m_connection = std::move(connection);

    // A failed keying keeps the connection, as with a codec that rejects the key.
    const int keyed = applyKey(m_connection.get(), m_key);
    if (keyed != SQLITE_OK)
        RaiseSqlError(keyed, NoCodecMessage, "sqlite::Database::Open", "Unable to decrypt database.");
}

void Database::Open(const char* path, const char* passPhrase, int flags)
{
    Open(path, MakeKey(passPhrase), flags);
}

int Database::Execute(const char* sql)
{
    CheckResult(IsOpen(), -1, nullptr, "sqlite::Database::Execute", "db not open");

    char* errorText = nullptr;
    const int result = sqlite3_exec(m_connection.get(), sql ? sql : "", nullptr, nullptr, &errorText);
    EngineString error;
    error.Adopt(errorText);
    CheckResult(result == SQLITE_OK, result, m_connection.get(), "sqlite::Database::Execute",
                error.IsEmpty() ? "failed" : error.CStr(), sql);
    return sqlite3_changes(m_connection.get());
}

int Database::Changes() const noexcept
{
    return m_connection ? sqlite3_changes(m_connection.get()) : 0;
}

void Database::Close()
{
    if (!m_connection)
        return;
    const int result = sqlite3_close(m_connection.get());
    CheckResult(result == SQLITE_OK, result, m_connection.get(), "sqlite::Database::Close", "failed");
    static_cast<void>(m_connection.release()); // closed above
}

} // namespace sqlite
