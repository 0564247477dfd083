#pragma once

#include "foundation/XDate.h"
#include "foundation/XDateTime.h"
#include "foundation/XFileSpec.h"
#include "foundation/XString.h"
#include "foundation/XVector.h"

#include <memory>

// One setting of SchoolConfig.xml, the export folder's memory of the last successful run: the element name,
// the name of its value attribute, and the value.
class SchoolConfigElement
{
public:
    SchoolConfigElement(const XString& name, const XString& valueName, const XString& value);

    XString GetName() const { return m_name; }
    XString GetValueName() const { return m_valueName; }
    XString GetValue() const { return m_value; }

    // By element name, byte order, letter case counting.
    static int Compare(const SchoolConfigElement* a, const SchoolConfigElement* b);

private:
    XString m_name;
    XString m_valueName;
    XString m_value;
};

// Sorted by SchoolConfigElement::Compare with grow step 5 (SchoolConfigListGrowStep); owns its elements
// (DeleteSchoolConfigElements frees them).
using SchoolConfigList = XVector<SchoolConfigElement>;
inline constexpr std::size_t SchoolConfigListGrowStep = 5;

// The fourteen settings of the file, in the order the file lists them.
enum class SchoolSetting
{
    GlobalFolder,
    LastBridgeLogLevel,
    LastBridgeVersion,
    LastDSN,
    LastDistrict,
    LastMasterFile,
    LastMasterFolder,
    LastSchoolNumber,
    LastSchoolYear,
    LastSecurityFile,
    Ormel,
    OverlapInDays,
    UpdateDate,
    UpdateDateTime,
};
inline constexpr int SchoolSettingCount = 14;

const char* SchoolSettingName(SchoolSetting setting);
const char* SchoolSettingValueName(SchoolSetting setting);

// A new element with the setting's element and attribute names.
std::unique_ptr<SchoolConfigElement> MakeSchoolConfigElement(SchoolSetting setting, const XString& value);
// Replaces the element of the same name (or adds it) in sorted position; the list takes the element.
void SetSchoolConfigElement(SchoolConfigList& list, std::unique_ptr<SchoolConfigElement> element);
// Frees every element and empties the list; null is ignored.
void DeleteSchoolConfigElements(SchoolConfigList* list);

// How the file writes the update date and the update date and time.
inline constexpr const char* SchoolConfigDatePattern = "dd-mmm-yyyy";
inline constexpr const char* SchoolConfigDateTimePattern = "dd-mmm-yyyy hh:nn:ss";

// The path of SchoolConfig.xml in the export folder.
XFileSpec SchoolConfigSpec(const XFileSpec& folder);

// The readers open the file on their own. A missing, unreadable or foreign file (another root) gives the
// empty result; a missing file is left behind empty. Only an element's first attribute counts, and only
// when it has the setting's attribute name.

// The last UpdateDate ("dd-mmm-yyyy"); a value that does not parse gives the empty date.
XDate ReadUpdateDate(const XFileSpec& folder);
// The last UpdateDateTime ("dd-mmm-yyyy hh:nn:ss").
XDateTime ReadUpdateDateTime(const XFileSpec& folder);
// The first OverlapInDays value.
XString ReadOverlapInDays(const XFileSpec& folder);
// The last GlobalFolder value as a path; a relative one throws XException.
XFileSpec ReadGlobalFolder(const XFileSpec& folder);
// Empties the list, then adds every element of the fourteen settings (a later line replaces an earlier one
// of the same name); names compare with letter case counting.
void ReadSchoolConfig(SchoolConfigList& list, const XFileSpec& folder);

// Writes the root line, one line per element in list order and the end line, through a temporary file that
// replaces the old file only when complete. Throws XException on failure; the old file then stays.
void WriteSchoolConfig(const SchoolConfigList& list, const XFileSpec& folder);
