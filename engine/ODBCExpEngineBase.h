#pragma once

#include "dataaccess/ODBCDataAccess.h"

// The engine's base over the ODBC data access: fixes the database kind to "none yet" and lets the engine
// choose the options; the engine sets its kind itself.
class ODBCExpEngineBase : public ODBCDataAccess
{
public:
    explicit ODBCExpEngineBase(int options);
    ~ODBCExpEngineBase() override;
};
