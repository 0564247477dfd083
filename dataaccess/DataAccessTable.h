#pragma once

#include "foundation/XString.h"

// A table of the current query.
class DataAccessTable
{
public:
    virtual ~DataAccessTable() = default;
    // The table's name as written in SQL.
    virtual const XString& GetName() const = 0;
};
