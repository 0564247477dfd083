/*
 * Passes the engine's options to ODBCDataAccess with 0 as its second argument.
 */
#include "engine/ODBCExpEngineBase.h"

ODBCExpEngineBase::ODBCExpEngineBase(int options) : ODBCDataAccess(options, 0) {}

ODBCExpEngineBase::~ODBCExpEngineBase() = default;
