#include "dataaccess/ODBCDataAccess.h"

ODBCDataAccess::ODBCDataAccess() = default;

ODBCDataAccess::~ODBCDataAccess() = default;
