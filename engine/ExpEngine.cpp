// The engine's construction and the run.
#include "engine/ExpEngine.h"

#include "foundation/XTextFile.h"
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
    SetInactiveDate(Param(params, "inactivedate"));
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
    if (mode & 2)
    {
        XTextFile updateFile('\t');
        try
        {
            StartUpdate(&updateFile);
            DetermineSchoolStartEndDates(m_schoolStartDate, m_schoolEndDate);
            ExtractDailyAttendance(m_schoolStartDate, m_schoolEndDate);
            ExtractPeriodAttendance(m_schoolStartDate, m_schoolEndDate);
            WriteCachedAttendance();
            FinishUpdate();
        }
        catch (...)
        {
            // No half-written update file, and no row counts as exported.
            AbortUpdate();
            throw;
        }
    }

    ExportComplete();
    return true;
}

void ExpEngine::SetInactiveDate(const XString& text)
{
    // A text that is no real date leaves the cut-off empty: the selection then uses today. A month or day
    // out of range must not roll on into a date thousands of years away that selects nobody.
    m_inactiveDate.ParseCalendarDate(m_dateFormat.CStr(), text.CStr());
    if (m_inactiveDate.IsEmpty() && !text.IsEmpty())
        PutLog(4, "The option inactivedate holds no valid date (" + m_dateFormat + "): " + text + "; it is ignored.",
               "ExpEngine::Extract");
}

void ExpEngine::ExtractTables()
{
    // The fixed order of the full export: later tables read what earlier ones collected (the calendar
    // sessions of the first table; the Included Students lookup throughout).
    ExtractCalendar();
    ExtractRotationDays();
    ExtractBellSchedule();
    ExtractTumbles();
    ExtractRooms();
    ExtractTerms();
    ExtractSections();
    ExtractSectionSchedules();
    ExtractSectionTeachers();
    ExtractStudents();
    ExtractStudentAddresses();
    ExtractStudentPhones();
    ExtractStudentCarInfo();
    ExtractStudentLockers();
    ExtractStudentMedicalConditions();
    ExtractStudentMedicalHistory();
    ExtractStudentMedicalImmunizations();
    ExtractStudentMedications();
    ExtractStudentMedicalTreatments();
    ExtractStudentMedicalPermission();
    ExtractStudentHospital();
    ExtractStudentDoctor();
    ExtractStudentMedicalNotes();
    ExtractStudentPrimaryInsurance();
    ExtractStudentSecondaryInsurance();
    WriteTreatPermission();
    ExtractStudentDoctorPhones();
    ExtractStudentContacts();
    ExtractStudentContactsAddresses();
    ExtractStudentContactsPhoneNumbers();
    ExtractStudentSchedules();
    ExtractStudentCalendar();
    ExtractStudentGradesPercentage();
    ExtractStudentGradesLetter();
    ExtractStudentConduct();
    ExtractStudentConductOutcomes();
    ExtractStudentPhotos();
    ExtractStaffDemographics();
    ExtractStaffAddresses();
    ExtractStaffPhones();
    ExtractStaffDepartments();
    ExtractStaffContacts();
    ExtractStaffContactsAddresses();
    ExtractStaffContactsPhoneNumbers();
    ExtractStaffPhotos();
    ExtractAttendanceCodes();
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
