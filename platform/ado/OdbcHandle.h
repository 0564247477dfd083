#pragma once

// Owned ODBC handles and the driver's diagnostics. The ODBC headers stay in the sources: handles travel as
// void*, which is what SQLHANDLE is.

#include "platform/ado/ComError.h"

#include <memory>
#include <string_view>
#include <vector>

namespace platform::ado
{

class OdbcHandle
{
public:
    // The ODBC handle types' values.
    enum Kind : short
    {
        Environment = 1,
        Connection = 2,
        Statement = 3,
    };

    OdbcHandle() = default;
    ~OdbcHandle();
    OdbcHandle(const OdbcHandle&) = delete;
    OdbcHandle& operator=(const OdbcHandle&) = delete;
    OdbcHandle(OdbcHandle&& other) noexcept;
    OdbcHandle& operator=(OdbcHandle&& other) noexcept;

    // Allocates a handle under parent (null for the environment). Throws ComError when the driver manager
    // refuses, with the parent's diagnostics.
    static OdbcHandle allocate(Kind kind, const OdbcHandle* parent);

    void* get() const { return m_handle; }
    Kind kind() const { return m_kind; }
    explicit operator bool() const { return m_handle != nullptr; }
    // Frees the handle now.
    void reset() noexcept;


private:
    Kind m_kind = Environment;
    void* m_handle = nullptr;
};

// The ODBC 3 environment of the process, shared by all connections and freed with the last of them.
std::shared_ptr<OdbcHandle> sharedEnvironment();

// The diagnostic records of the last call on the handle, in order, as ADO Error objects.
std::vector<Error> diagnostics(const OdbcHandle& handle);

// The HRESULT that ADO reports for a SQLSTATE.
std::uint32_t hresultOfSqlState(std::string_view sqlState);

// A ComError for a failed ODBC call: the first record's HRESULT and message, or a generic text when the
// driver left no record. The records go to errorsOut (the connection's Errors) when it is given.
ComError odbcError(const OdbcHandle& handle, std::string_view action, std::vector<Error>* errorsOut);

} // namespace platform::ado
