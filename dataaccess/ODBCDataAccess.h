#pragma once

#include "dataaccess/DataAccessBase.h"

// The source database over the ADO layer: the connection, the query model and its SQL text for each kind of
// database, the queries and the values of the current record.
class ODBCDataAccess : public DataAccessBase
{
public:
    ODBCDataAccess();
    ~ODBCDataAccess() override;

    // --- connection, queries and field values

    // --- query model, SQL text and database kinds
};
