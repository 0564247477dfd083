#include "dataaccess/DataAccessBase.h"

DataAccessBase::DataAccessBase() = default;

DataAccessBase::~DataAccessBase() = default;
