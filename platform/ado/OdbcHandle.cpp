/*
 * Owns ODBC handles through a move-only wrapper that frees each handle once, and turns a handle's
 * diagnostic records into ADO Error objects and ComErrors. Handles are allocated under a parent:
 * one process-wide environment from sharedEnvironment, connections under it, statements under
 * those. A failed allocation reports the parent's diagnostics. odbcError collects the records
 * through diagnostics, maps the first SQLSTATE to an HRESULT with hresultOfSqlState, and can hand
 * the whole list to the caller's Errors.
 */
#include "platform/ado/OdbcHandle.h"

#include "platform/CodePage.h"
#include "platform/ado/AdoEnums.h"

#include <sql.h>
#include <sqlext.h>

#include <dlfcn.h>

#include <mutex>

namespace platform::ado
{

OdbcHandle::~OdbcHandle()
{
    reset();
}

// Setting other's handle to null makes its destructor and reset do nothing, so the handle is freed
// only by the new owner.
OdbcHandle::OdbcHandle(OdbcHandle&& other) noexcept : m_kind(other.m_kind), m_handle(other.m_handle)
{
    other.m_handle = nullptr;
}

OdbcHandle& OdbcHandle::operator=(OdbcHandle&& other) noexcept
{
    // The self-move check stops reset from freeing the very handle that is about to be taken over.
    if (this != &other)
    {
        reset();
        m_kind = other.m_kind;
        m_handle = other.m_handle;
        other.m_handle = nullptr;
    }
    return *this;
}

void OdbcHandle::reset() noexcept
{
    if (m_handle != nullptr)
    {
        // Nothing useful can be done with a failed free; the handle is gone either way.
        SQLFreeHandle(m_kind, m_handle);
        m_handle = nullptr;
    }
}

OdbcHandle OdbcHandle::allocate(Kind kind, const OdbcHandle* parent)
{
    OdbcHandle handle;
    handle.m_kind = kind;
    // The environment is allocated with SQL_NULL_HANDLE as its input handle. Connections and
    // statements use their parent's handle.
    const SQLRETURN rc = SQLAllocHandle(kind, parent != nullptr ? parent->get() : SQL_NULL_HANDLE, &handle.m_handle);
    if (!SQL_SUCCEEDED(rc))
    {
        // Cleared so that the destructor of handle, which runs as the exception leaves, frees
        // nothing the failed call may have written.
        handle.m_handle = nullptr;
        if (parent != nullptr)
            throw odbcError(*parent, "allocate an ODBC handle", nullptr);
        // Without a parent there is no handle whose diagnostics could be read.
        throw ComError(hr::Unspecified, "ODBC", "Could not allocate the ODBC environment.");
    }
    return handle;
}

std::shared_ptr<OdbcHandle> sharedEnvironment()
{
    static std::mutex mutex;
    // A weak pointer, so the environment lives only while some connection holds it. After the last
    // holder is gone, the next call allocates a fresh one.
    static std::weak_ptr<OdbcHandle> shared;
    const std::lock_guard lock(mutex);
    if (auto env = shared.lock())
        return env;
    // The driver manager loads the installer library with each driver and unloads it with the last
    // connection, dropping the odbc.ini cache that it keeps. Held for the process, the cache stays valid and
    // reachable (the leak checker otherwise reports it as lost).
    static void* const installer = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
    (void)installer;
    auto env = std::make_shared<OdbcHandle>(OdbcHandle::allocate(OdbcHandle::Environment, nullptr));
    // ODBC requires the version attribute on an environment before any connection is allocated
    // under it. On failure, env is freed as the exception leaves, and shared stays unset.
    const SQLRETURN rc = SQLSetEnvAttr(env->get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(rc))
        throw odbcError(*env, "select ODBC 3", nullptr);
    shared = env;
    return env;
}

std::vector<Error> diagnostics(const OdbcHandle& handle)
{
    std::vector<Error> records;
    if (!handle)
        return records;
    // A bounded loop: some drivers keep answering for record numbers past the last one.
    for (SQLSMALLINT record = 1; record <= 16; ++record)
    {
        // Five SQLSTATE characters plus the terminator.
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[1024] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc =
            SQLGetDiagRecW(handle.kind(), handle.get(), record, state, &native, message, 1024, &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        std::u16string wideState(state, state + 5);
        // The driver reports the full message length, which can exceed the 1024-character buffer
        // when the message was cut. Clamping to 1023 keeps the copy inside the buffer, and a
        // negative length gives an empty message.
        const std::size_t messageLength = std::min<std::size_t>(length > 0 ? length : 0, 1023);
        std::u16string wideMessage(message, message + messageLength);
        Error error;
        error.SQLState = utf16ToAnsi(wideState);
        error.Description = utf16ToAnsi(wideMessage);
        error.NativeError = native;
        error.Number = hresultOfSqlState(error.SQLState);
        error.Source = "ODBC";
        records.push_back(std::move(error));
    }
    return records;
}

std::uint32_t hresultOfSqlState(std::string_view state)
{
    // Tested before the "42" prefix, which would otherwise report a missing table as
    // ErrorsInCommand. For example, "42000" gives ErrorsInCommand, "HYT00" gives Timeout and
    // "08S01" gives Unspecified.
    if (state == "42S02")
        return hr::NoTable;
    if (state.starts_with("42") || state.starts_with("37"))
        return hr::ErrorsInCommand;
    if (state == "HYT00" || state == "HYT01")
        return hr::Timeout;
    return hr::Unspecified;
}

ComError odbcError(const OdbcHandle& handle, std::string_view action, std::vector<Error>* errorsOut)
{
    std::vector<Error> records = diagnostics(handle);
    std::uint32_t code = hr::Unspecified;
    // For example, the action "fetch a row" gives "The driver could not fetch a row."; it is
    // replaced when the driver left a record.
    std::string description = "The driver could not " + std::string(action) + ".";
    if (!records.empty())
    {
        code = records.front().Number;
        description = records.front().Description;
    }
    // Moved only after the first record's number and text were copied out.
    if (errorsOut != nullptr)
        *errorsOut = std::move(records);
    return ComError(code, "ODBC", std::move(description));
}

} // namespace platform::ado
