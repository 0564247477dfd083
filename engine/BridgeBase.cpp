/*
 * Configures a data-extraction application on top of OrmelConfig. The constructor fills the
 * identity fields, registers the setup page's parameters from pageParams in table order, and
 * declares which parameters the school and connection groups require. The destructor reroutes the
 * task's log output before the task goes with the process. defaultsForSchool pre-fills settings
 * from a host school's attributes through the schoolSettings table.
 */
#include "engine/BridgeBase.h"

#include "framework/HostSchool.h"
#include "framework/ParamKey.h"

namespace
{
// Describes one setup-page entry: its group, key, shown name, control type and help text; header
// and label rows carry no help.
struct PageParam
{
    const char* group;
    const char* key;
    const char* name;
    const char* type;
    const char* help;
};

// Rows are added in this order; the password is entered under pwdencode, a key that schoolSettings
// also fills.
const PageParam pageParams[] = {
    {"connection", "dsnheader", "Data Source Name and Login Information", "header", ""},
    {"connection", "dsnlabel",
     "Please enter the Data Source Name of the ODBC Data Source that you set up to connect to the SMS "
     "Database",
     "label", ""},
    {"connection", "dsn", "ODBC DSN", "edit", "Name of DSN from existing Data Source"},
    {"connection", "user", "Username", "edit", "Username corresponding to ODBC DSN"},
    {"connection", "pwdencode", "Password", "password", "Password  corresponding to ODBC DSN"},
    {"school", "schoolheader", "School Information", "header", ""},
    {"school", "schoollabel", "Please select the School and Year:", "label", ""},
    {"school", "school", "School", "school_list", "Choose the School or Building number for your school"},
    {"school", "year", "Year", "year_list", "Choose the School Year for your school"},
    {"school", "statusheader", "Status Codes Configuration", "header", ""},
    {"school", "statuslabel",
     "Enter the status codes considered as active codes. Multiple codes can be separated by commas(,). "
     "Otherwise, leave blank.",
     "label", ""},
    {"school", "activecodes", "Status Codes", "edit", "Enter the status codes you wish to consider active."},
    {"school", "gradelevelsheader", "Grade Levels Configuration", "header", ""},
    {"school", "gradelevelslabel",
     "Enter the grade levels considered as inactive. Multiple grades can be separated by commas(,). "
     "Otherwise, "
     "leave blank.",
     "label", ""},
    {"school", "gradelevels", "Grade Levels", "edit", "Enter the grades you wish to consider inactive."},
};

// Maps a host school attribute to the group and key of the setting it pre-fills.
struct SchoolSetting
{
    const char* attribute;
    const char* group;
    const char* key;
};

// The host's per-school attributes and the parameters they pre-fill; the password stays encoded.
const SchoolSetting schoolSettings[] = {
    {"OrmelImportFolder", "default", "path"},      {"OrmelDSN", "connection", "dsn"},
    {"OrmelUserName", "connection", "user"},       {"OrmelPassword", "connection", "pwdencode"},
    {"OrmelSchoolDistrict", "school", "district"}, {"SchoolNumber", "school", "school"},
};
} // namespace

BridgeBase::BridgeBase(const TaskFactory& createTask) : OrmelConfig(createTask)
{
    m_appTitle = QStringLiteral("Veldmoor Data Extractor for Education Edge");
    m_appType = QStringLiteral("Data Extractor");
    m_appShortName = QStringLiteral("Education Edge");
    m_oldShortName = QStringLiteral("Tarvex");
    m_appVersion = QStringLiteral("3.2.2.0");
    m_minHostVersion = QStringLiteral("2.00.0046");
    m_appAlias = QStringLiteral("tarvex_de");
    m_appUserGuideFileName = QStringLiteral("SMSGuide.pdf");
    m_appCopyright = QStringLiteral("2007") + u'-' + QStringLiteral("2014");
    m_appFinishedFile = QStringLiteral("finished_bridge.tmp");

    // Runs once every identity field above has been assigned.
    setAppInfo();

    for (const PageParam& param : pageParams)
        addParam(QString::fromLatin1(param.group), QString::fromLatin1(param.key),
                 QString::fromLatin1(param.name), QString::fromLatin1(param.type),
                 QString::fromLatin1(param.help), QString());
    writeLog(8, QStringLiteral("School Params set."), QStringLiteral("BridgeBase::BridgeBase"));

    // The school group requires the school and year parameters and is tied to the connection group
    // through a dependency.
    addRequirement(ParamKey::school, {ParamKey::school, ParamKey::year});
    addRequirementDependency(ParamKey::school, ParamKey::connection);
    // Two key sets are registered for the connection group, one with pwd and one with pwdencode;
    // the page itself defines only pwdencode.
    addRequirement(ParamKey::connection,
                   {QStringLiteral("dsn"), QStringLiteral("user"), QStringLiteral("pwd")});
    addRequirement(ParamKey::connection,
                   {QStringLiteral("dsn"), QStringLiteral("user"), QStringLiteral("pwdencode")});
}

BridgeBase::~BridgeBase()
{
    // The task goes with the process, after the command has answered the host: what its destructors log
    // goes to the log file alone, never to the host.
    if (m_task)
    {
        m_task->connectLog(m_logger, MessageSignals::LogRouting::FileOnly);
        // Passing no writer leaves nothing connected for task routing.
        m_task->connectWriter(nullptr, MessageSignals::Routing::Task);
    }
}

// Writes one setting per schoolSettings row, taking the value from the school's attribute of that
// name; the district key has no page parameter of its own.
void BridgeBase::defaultsForSchool(const HostSchool& school)
{
    for (const SchoolSetting& setting : schoolSettings)
        writeSettingIncrement(QStringLiteral("setting"), QString::fromLatin1(setting.group),
                              QString::fromLatin1(setting.key),
                              school.attribute(QString::fromLatin1(setting.attribute)));
}
