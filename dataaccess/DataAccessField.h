#pragma once

#include "foundation/XString.h"

// A column of the current query as the export writer and the value getters see it.
class DataAccessField
{
public:
    virtual ~DataAccessField() = default;
    // The column name as written in SQL.
    virtual const XString& GetName() const = 0;
};
