#pragma once

#include "foundation/XString.h"
#include "foundation/XVector.h"

// One entry of the school list: id, description and the name shown for it, "description (id)".
class SchoolListItem
{
public:
    SchoolListItem(const XString& id, const XString& description)
        : m_id(id), m_description(description), m_displayName(description + " (" + id + ")")
    {
    }

    XString m_id;
    XString m_description;
    XString m_displayName;
};

// strcmp order of the ids: the school list's order.
int CompareByKey(const SchoolListItem* a, const SchoolListItem* b);
// Destroys every entry of the vector and empties it; a null vector is ignored.
void DeleteSchoolListItems(XVector<SchoolListItem>* items);
