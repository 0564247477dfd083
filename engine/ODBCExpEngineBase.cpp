#include "engine/ODBCExpEngineBase.h"

ODBCExpEngineBase::ODBCExpEngineBase(int options) : ODBCDataAccess(options, 0) {}

ODBCExpEngineBase::~ODBCExpEngineBase() = default;

platform::ado::Connection* ODBCExpEngineBase::CatalogueConnection()
{
    return IsConnected() ? &AdoConnection() : nullptr;
}
