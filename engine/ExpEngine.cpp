// The engine's construction and the run.
#include "engine/ExpEngine.h"

#include "foundation/XVersion.h"

namespace
{
// Options: bit 0x02 checks that every table and column exists before the query uses it.
constexpr int engineOptions = 3;
// Microsoft SQL Server, the Education Edge database.
constexpr int mssqlKind = 5;

XString Param(const ParamMap& params, const char* key)
{
    return ToXString(params.value(QString::fromLatin1(key)));
}
} // namespace

ExpEngine::ExpEngine()
    : ODBCExpEngineBase(engineOptions), m_includedStudents(5, CompareByKey), m_calendarRefs(5, CompareByKey),
      m_countryCodes(5, CompareByKey), m_tableEntries(5, CompareByKey)
{
    m_databaseType = mssqlKind;
    m_quoteFieldNames = true;
    m_quoteTableNames = true;
    m_connectionTimeout = 100;
    m_commandTimeout = 100;
    m_gradesDontCreateSections = true;
    m_termsAreBins = true;
    m_maxExpectedTimeSlots = 50;
    m_minVersion = XVersion("7.5.0");
    m_setupTotal = 0;
    m_lutTotal = 3;
    m_importTotal = 38;
    m_periodAttTotal = 1;
    m_dailyAttTotal = 1;
}

ExpEngine::~ExpEngine()
{
    DeleteStringPairs(&m_includedStudents);
    DeleteStringPairs(&m_calendarRefs);
    DeleteStringPairs(&m_countryCodes);
    DeleteStringPairs(&m_tableEntries);
}

bool ExpEngine::Extract(ParamMap params, ExtractMode mode)
{
    m_creator = Param(params, "bridgeAlias_");
    m_dataPath = Param(params, "dsn");
    m_user = Param(params, "user");
    m_password = Param(params, "pwd");
    m_schoolNumber = Param(params, "school");
    // A text that is no date leaves the cut-off empty: the selection then uses today.
    m_inactiveDate = XDate(m_dateFormat.CStr(), Param(params, "inactivedate").CStr());
    m_activeCodes = Param(params, "activecodes");
    m_gradeLevels = Param(params, "gradelevels");
    m_gradeLevels.Trim();
    m_schoolYear = Param(params, "year");

    SetDataPath(m_dataPath);
    const XString connection = BuildConnectionString(m_dataPath, m_user.CStr(), m_password.CStr());
    StartExtraction(connection, false);

    DeleteStringPairs(&m_includedStudents);
    DeleteStringPairs(&m_calendarRefs);
    DeleteStringPairs(&m_countryCodes);
    DeleteStringPairs(&m_tableEntries);
    LoadTableEntries();
    LoadCountryCodes();
    LoadIncludedStudents();

    if (mode & 1)
    {
        StartImport();
        ExtractTables();
        FinishImport();
    }
    // The attendance update (mode bit 2) is not built yet; such a run only ends.

    ExportComplete();
    return true;
}

void ExpEngine::ExtractTables()
{
    // The fixed order of the full export: later tables read what earlier ones collected (the calendar
    // sessions of the first table; the Included Students lookup throughout).
    ExtractCalendar();
    ExtractRotationDays();
    ExtractBellSchedule();
    // Tumbles.
    ExtractRooms();
    ExtractTerms();
    // Sections, Section Schedules and Section Teachers come first.
    ExtractStudents();
    ExtractStudentAddresses();
    ExtractStudentPhones();
    ExtractStudentCarInfo();
    ExtractStudentLockers();
    // Medical Conditions, Medical History, Immunizations, Medications, Medical Treatments, Medical
    // Permission, Hospital, Doctor, Medical Notes, Primary Insurance and Secondary Insurance.
    WriteTreatPermission();
    // Doctor Phones, Contacts, Contact Addresses, Contact Phone Numbers follow.
    ExtractStudentSchedules();
    ExtractStudentCalendar();
    // Grades (Percentage), Grades (Letter), Conduct, Conduct Outcomes follow.
    ExtractStudentPhotos();
    // Staff
    // Demographics, Staff Addresses, Staff Phones, Staff Departments, Staff Contacts, Staff Contact
    // Addresses, Staff Contact Phone Numbers, Staff Photos and Attendance Codes follow.
}

void ExpEngine::ClearTableFields()
{
    for (ODBCField*& field : m_tableFields)
        field = nullptr;
}

void ExpEngine::SetPrefixSuffix(ODBCField* field, const XString& prefix, const XString& suffix)
{
    field->SetPrefix(prefix);
    field->SetSuffix(suffix);
}
