/*
 * Keeps the global parameter rows in one static table and hands them out, in listed order, as a
 * read-only span over the whole array.
 */
#include "framework/GlobalParam.h"

#include <iterator>

namespace
{
const GlobalParam globalParams[] = {
    {"all", "Extract All Data", "switch", "Extract all available data."},
    {"att", "Extract All Data", "switch", "Extract all available data."},
    {"demo", "Extract All Data", "switch", "Extract all available data."},
    {"help", "Help", "switch", "Show command line usage."},
    {"group", "Group", "default", "Set group."},
    {"paramkey", "Param Key", "default", "Return parameter information"},
    {"path", "QDE Folder", "folder", "Set the QDE Folder"},
    {"logpath", "Log Folder", "folder", "Set the Log Folder"},
    {"log", "Log", "default", "Set the logging style."},
    {"validate", "Validate", "default", "Validate command line interface features."},
    {"inactivedate", "Inactive Date", "default", "Include Inactive Staff and Students after this date."},
    {"year", "SchoolYear", "default", "School Year, hidden used for testing"},
    {"teacher", "Teacher", "bridgelist", "List of teachers available in associated bridge"},
};
// Stops the build if the table has fewer rows than frameworkGlobalParamCount, so slicing the
// framework's rows off the span by that count never runs past its end.
static_assert(frameworkGlobalParamCount <= std::size(globalParams));
} // namespace

std::span<const GlobalParam> globalParamTable()
{
    return globalParams;
}
