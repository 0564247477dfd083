/*
 * Compares list entries by id with strcmp and destroys a given vector's entries.
 */
#include "dataaccess/SchoolListItem.h"

#include <cstring>

int CompareByKey(const SchoolListItem* a, const SchoolListItem* b)
{
    return std::strcmp(a->m_id.CStr(), b->m_id.CStr());
}

void DeleteSchoolListItems(XVector<SchoolListItem>* items)
{
    if (items)
        items->DeleteAll();
}
