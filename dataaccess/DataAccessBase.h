#pragma once

#include "bridge/QDEWriter.h"

// The data-access layer of the task: table opening with its reconnect, the value formatters, the
// relationship categories and phone layouts, over the record operations that the database class supplies.
class DataAccessBase : public QDEWriter
{
public:
    DataAccessBase();
    ~DataAccessBase() override;

    // --- table opening, formatters, relationships and phones

    // --- query model hooks
};
