// The small records of the school and school-year pick lists.
#include "dataaccess/OrmelSchoolYear.h"
#include "dataaccess/SchoolListItem.h"

#include <gtest/gtest.h>

TEST(SchoolListItem, displayNameIsTheDescriptionThenTheIdInParentheses)
{
    const SchoolListItem item("12", "North");
    EXPECT_EQ(item.m_displayName, "North (12)");
}

TEST(SchoolListItem, listsSortByIdInStrcmpOrder)
{
    // The vector stays ordered by the comparison it was given. CompareByKey compares ids as
    // strings, so "10" sorts between "1" and "2" rather than after "2".
    XVector<SchoolListItem> schools(5, CompareByKey);
    for (const char* id : {"2", "10", "1"})
        schools.Add(new SchoolListItem(id, "School"));
    EXPECT_EQ(schools[0]->m_id, "1");
    EXPECT_EQ(schools[1]->m_id, "10");
    EXPECT_EQ(schools[2]->m_id, "2");
    // Deleting frees the items and leaves the vector empty. A null vector pointer is also
    // accepted.
    DeleteSchoolListItems(&schools);
    EXPECT_TRUE(schools.IsEmpty());
    DeleteSchoolListItems(nullptr);

    XVector<OrmelSchoolYear> years(5, CompareSchoolYears);
    years.Add(new OrmelSchoolYear("4", "2014-2015"));
    years.Add(new OrmelSchoolYear("3", "2013-2014"));
    EXPECT_EQ(years[0]->m_description, "2013-2014");
    // A school year built from only an id and a description has an empty end date.
    EXPECT_TRUE(years[0]->GetEndDate().IsEmpty());
    DeleteSchoolYears(&years);
    EXPECT_TRUE(years.IsEmpty());
}
