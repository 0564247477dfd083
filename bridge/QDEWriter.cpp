/*
 * Remembers the run's settings in SchoolConfig.xml and compares them with those of the previous
 * run. CurrentValue maps each setting to this run's value. SaveBridgeConfig writes the ten run
 * settings, the update date and time shifted one day earlier, the overlap and the log level, then
 * empties the element list. ConfigurationChanged reads the file into that same list and compares
 * nine settings with letter case ignored.
 */
#include "bridge/QDEWriter.h"

#include "framework/ParamKey.h"

namespace
{
// A setting the change check compares, with the label its log line uses.
struct ComparedSetting
{
    SchoolSetting setting;
    const char* label;
};

// Nine settings; the global folder, the update date and time, the overlap and the log level are
// not compared, so a change to those alone is no configuration change.
const ComparedSetting comparedSettings[] = {
    {SchoolSetting::LastDistrict, "District"},
    {SchoolSetting::LastSchoolNumber, "School"},
    {SchoolSetting::Ormel, "Ormel"},
    {SchoolSetting::LastSchoolYear, "Year"},
    {SchoolSetting::LastMasterFile, "MasterFile"},
    {SchoolSetting::LastMasterFolder, "MasterFolder"},
    {SchoolSetting::LastSecurityFile, "Security File"},
    {SchoolSetting::LastDSN, "DSN"},
    {SchoolSetting::LastBridgeVersion, "Version"},
};

// The settings that SaveBridgeConfig takes from the run, in the order it sets them.
const SchoolSetting savedSettings[] = {
    SchoolSetting::Ormel,          SchoolSetting::LastBridgeVersion, SchoolSetting::LastSchoolNumber,
    SchoolSetting::LastDistrict,   SchoolSetting::LastSchoolYear,    SchoolSetting::LastDSN,
    SchoolSetting::LastMasterFile, SchoolSetting::LastMasterFolder,  SchoolSetting::LastSecurityFile,
    SchoolSetting::GlobalFolder,
};
} // namespace

QDEWriter::QDEWriter()
{
    // Daily attendance always has its whole-day block, even when no row named the header.
    AddName(m_timeFrameNames, "AttTimeFrameRef");
}

QDEWriter::~QDEWriter()
{
    PutLog(7, GetTimeStamp() + "QDE Writer Desctructor start", "");
    // The owned lists are destroyed between the two log lines; the two pointers into them are only
    // cleared.
    DeleteExportRecords(&m_timeFrameNames);
    DeleteExportRecords(&m_periodNames);
    DeleteExportRecords(&m_headers);
    DeleteExportColumns(&m_columns);
    m_currentHeader = nullptr;
    m_currentColumn = nullptr;
    PutLog(7, GetTimeStamp() + "QDE Writer Destructor end", "");
}

// The values come from the run's members and parameters; the log level is always "7". A setting
// outside the switch gives an empty text.
XString QDEWriter::CurrentValue(SchoolSetting setting)
{
    switch (setting)
    {
    case SchoolSetting::GlobalFolder:
        return m_globalFolder.Path();
    case SchoolSetting::LastBridgeVersion:
        return ParamValue(ParamKey::appVersion);
    case SchoolSetting::LastDSN:
        return GetDataPath();
    case SchoolSetting::LastDistrict:
        return m_district;
    case SchoolSetting::LastMasterFile:
        return m_masterFile.Path();
    case SchoolSetting::LastMasterFolder:
        return m_masterFolder.Path();
    case SchoolSetting::LastSchoolNumber:
        return m_schoolNumber;
    case SchoolSetting::LastSchoolYear:
        return m_schoolYear;
    case SchoolSetting::LastSecurityFile:
        return m_securityFile.Path();
    case SchoolSetting::Ormel:
        return m_creator;
    case SchoolSetting::OverlapInDays:
        return m_overlapDays;
    case SchoolSetting::LastBridgeLogLevel:
        return "7";
    case SchoolSetting::UpdateDate:
        return m_updateDate.Format(SchoolConfigDatePattern);
    case SchoolSetting::UpdateDateTime:
        return m_updateDateTime.Format(SchoolConfigDateTimePattern);
    }
    return XString();
}

void QDEWriter::SaveBridgeConfig()
{
    for (SchoolSetting setting : savedSettings)
        SetSchoolConfigElement(m_configElements, MakeSchoolConfigElement(setting, CurrentValue(setting)));

    // The file records the day before the date in memory, so the next update overlaps this one by a day.
    if (m_updateDate.IsEmpty() || m_updateDate.Day() == 0)
        m_updateDate = m_updateDateTime.Date();
    // Example: with no update date and an update time on the 10th, the date becomes the 10th and
    // then the 9th, and the time's date also moves back a day. The members themselves shift, so a
    // second call moves them another day.
    if (!m_updateDate.IsEmpty())
        m_updateDate = m_updateDate - 1;
    if (!m_updateDateTime.Date().IsEmpty())
        m_updateDateTime.Date() = m_updateDateTime.Date() - 1;
    SetSchoolConfigElement(
        m_configElements,
        MakeSchoolConfigElement(SchoolSetting::UpdateDate, CurrentValue(SchoolSetting::UpdateDate)));

    // An update time that is still empty takes the shifted date.
    if (m_updateDateTime.IsEmpty())
        m_updateDateTime = XDateTime(m_updateDate);
    SetSchoolConfigElement(
        m_configElements,
        MakeSchoolConfigElement(SchoolSetting::UpdateDateTime, CurrentValue(SchoolSetting::UpdateDateTime)));
    for (SchoolSetting setting : {SchoolSetting::OverlapInDays, SchoolSetting::LastBridgeLogLevel})
        SetSchoolConfigElement(m_configElements, MakeSchoolConfigElement(setting, CurrentValue(setting)));

    // A throw from WriteSchoolConfig skips the next line, so the elements stay in the list.
    WriteSchoolConfig(m_configElements, m_qdeFolder);
    DeleteSchoolConfigElements(&m_configElements);
}

bool QDEWriter::ConfigurationChanged()
{
    // The file's settings go into m_configElements, which stays filled after the check.
    ReadSchoolConfig(m_configElements, m_qdeFolder);
    // More or fewer elements than there are settings counts as changed, with nothing logged.
    if (m_configElements.Count() != SchoolSettingCount)
        return true;

    bool changed = false;
    // Each stored element is matched by name, letter case ignored, against the compared settings;
    // elements of other settings are skipped. Every difference is logged before the result
    // returns, not only the first.
    for (const SchoolConfigElement* element : m_configElements)
    {
        for (const ComparedSetting& compared : comparedSettings)
        {
            if (element->GetName().CompareNoCase(SchoolSettingName(compared.setting)) != 0)
                continue;
            const XString stored = element->GetValue();
            const XString current = CurrentValue(compared.setting);
            // Both sides are lower-cased first, so "C:\Data" and "c:\data" count as equal.
            if (stored.ToLower() != current.ToLower())
            {
                PutLog(7, XString(compared.label) + " Changed. Old=" + stored + " new=" + current, "");
                changed = true;
            }
        }
    }
    return changed;
}
