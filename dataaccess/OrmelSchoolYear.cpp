/*
 * Compares school years by id with strcmp and destroys a given vector's entries.
 */
#include "dataaccess/OrmelSchoolYear.h"

#include <cstring>

int CompareSchoolYears(const OrmelSchoolYear* a, const OrmelSchoolYear* b)
{
    return std::strcmp(a->m_id.CStr(), b->m_id.CStr());
}

void DeleteSchoolYears(XVector<OrmelSchoolYear>* years)
{
    if (years)
        years->DeleteAll();
}
