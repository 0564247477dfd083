#pragma once

#include "foundation/XDate.h"
#include "foundation/XString.h"
#include "foundation/XVector.h"

// One entry of the school-year list: its id, description and dates (empty until the list loader sets them).
class OrmelSchoolYear
{
public:
    OrmelSchoolYear(const XString& id, const XString& description) : m_id(id), m_description(description) {}

    XDate GetEndDate() const { return m_endDate; }

    XString m_id;
    XString m_description;
    XDate m_startDate;
    XDate m_endDate;
};

// strcmp order of the ids.
int CompareSchoolYears(const OrmelSchoolYear* a, const OrmelSchoolYear* b);
// Destroys every entry of the vector and empties it; a null vector is ignored.
void DeleteSchoolYears(XVector<OrmelSchoolYear>* years);
