// The services behind the host's "test" and "params" commands, and the school year dates of a run.
#include "engine/ExpEngine.h"

#include "dataaccess/OrmelSchoolYear.h"
#include "dataaccess/SchoolListItem.h"

namespace
{
// Used as the source name in LoadBridgeList's log lines.
const char* const bridgeListMethod = "ExpEngine::LoadBridgeList";

// The text of whatever a service caught, for its log line.
XString CaughtText(const std::exception_ptr& caught)
{
    try
    {
        // Rethrowing is how the type of the caught object is recovered. A std::exception yields
        // its what() text, and anything else yields a fixed text.
        std::rethrow_exception(caught);
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    catch (...)
    {
        return "unknown error";
    }
}
} // namespace

// Returns true only when the SCHOOLS table exists under the connection string built from the
// arguments. Any exception is logged with its text, and the method returns false.
bool ExpEngine::ValidateConnection(const XString& dsn, const XString& user, const XString& password)
{
    PutLog(8, "Validating Connection...", "");
    try
    {
        SetDataPath(dsn);
        PutLog(8, "Checking Connection...", "");
        // No Connect call is made here, because TableExists receives the connection string
        // directly.
        if (TableExists(BuildConnectionString(dsn, user.CStr(), password.CStr()), "SCHOOLS", false))
        {
            PutLog(8, "Connection Valid!", "");
            return true;
        }
        PutLog(8, XString("Table does not exist: ") + "SCHOOLS", "");
    }
    catch (...)
    {
        PutLog(8, "ValidateConnection - Exception Occurred :" + CaughtText(std::current_exception()), "");
    }
    return false;
}

// Connects and selects SCHOOLS rows whose SCHOOLSID equals the given school. It succeeds when at
// least one row matches, and an exception leads to false.
bool ExpEngine::ValidateSchoolNumber(const XString& dsn, const XString& user, const XString& password,
                                     const XString& school)
{
    PutLog(8, "Validating School Number...", "");
    try
    {
        SetDataPath(dsn);
        Connect(BuildConnectionString(dsn, user.CStr(), password.CStr()));
        ClearQuery();
        ODBCTable* schools = AddTable("SCHOOLS", "S", true);
        auto* id = static_cast<ODBCField*>(AddField(schools, "SCHOOLSID", false));
        // The school value goes into the query through SqlLiteral.
        AddCondition("", id, "=", SqlLiteral(school));
        PutLog(8, "Checking School Number...", "");
        OpenQuery();
        // The connection and the query stay open: the command ends right after.
        if (GetRecordCount() > 0)
        {
            PutLog(8, "School Number Valid!", "");
            return true;
        }
        PutLog(8, "Could NOT find School Number in Database!", "");
    }
    catch (...)
    {
        PutLog(8, "ValidateSchoolNumber - Exception Occurred :" + CaughtText(std::current_exception()), "");
    }
    return false;
}

// Fills the list with one item per distinct school id, in the order the rows are read. Any
// exception is logged without its text and returns false, and that path leaves the connection and
// query open.
bool ExpEngine::LoadingSchoolList(XVector<SchoolListItem>& list, const XString& dsn, const XString& user,
                                  const XString& password)
{
    PutLog(8, "Loading School List...", "");
    // The list is cleared before the try block, so a failure leaves only the items added before
    // it.
    DeleteSchoolListItems(&list);
    try
    {
        SetDataPath(dsn);
        Connect(BuildConnectionString(dsn, user.CStr(), password.CStr()));
        ClearQuery();
        ODBCTable* schools = AddTable("SCHOOLS", "SCH", true);
        ODBCField* id = AddOutputField(schools, "SCHOOLSID", nullptr, nullptr, true);
        ODBCField* description = AddOutputField(schools, "DESCRIPTION", nullptr, nullptr, true);
        OpenQuery();
        // One probe is reused for each Search, so no item is allocated for a row that is dropped.
        SchoolListItem probe{XString(), XString()};
        for (bool more = GetFirstRecord(); more; more = GetNextRecord())
        {
            probe.m_id = GetFieldText(id);
            // A repeated id keeps its first row.
            if (list.Search(&probe))
                continue;
            const XString text = GetFieldText(description);
            PutLog(8, "Adding School : " + probe.m_id + "-" + text, "");
            list.Add(new SchoolListItem(probe.m_id, text));
        }
        // The table is closed and the connection dropped only on the success path.
        CloseTable();
        Disconnect();
        PutLog(8, "Loaded School List Successfully", "");
        return true;
    }
    catch (...)
    {
        PutLog(8, "LoadingSchoolList : Unknown Exception Occurred", "");
    }
    return false;
}

// Fills the list with the academic years of one school, in the order they are read, after clearing
// it. An exception is logged and returns false, and the list may then hold only part of the years.
bool ExpEngine::LoadSchoolYearList(XVector<OrmelSchoolYear>& list, const XString& school, const XString& dsn,
                                   const XString& user, const XString& password)
{
    PutLog(7, "Loading School Year List...", "");
    DeleteSchoolYears(&list);
    try
    {
        SetDataPath(dsn);
        Connect(BuildConnectionString(dsn, user.CStr(), password.CStr()));
        ClearQuery();
        ODBCTable* years = AddTable("EA7ACADEMICYEARS", "AY", true);
        ODBCField* id = AddOutputField(years, "EA7ACADEMICYEARSID", nullptr, nullptr, true);
        ODBCField* description = AddOutputField(years, "DESCRIPTION", nullptr, nullptr, true);
        AddCondition("AND", AddConditionField(years, "SCHOOLSID"), "=", SqlLiteral(school));
        PutLog(8, "Getting School Year List...", "");
        OpenTable(true);
        for (bool more = GetFirstRecord(); more; more = GetNextRecord())
        {
            const XString yearId = GetFieldText(id);
            PutLog(8, "Adding School Year " + yearId, "");
            list.Add(new OrmelSchoolYear(yearId, GetFieldText(description)));
        }
        // The query and the connection stay open: the command ends right after.
        PutLog(8, "School Years Loaded Successfully", "");
        return true;
    }
    catch (...)
    {
        PutLog(8, "LoadSchoolYearList : Unknown Exception Occurred", "");
    }
    return false;
}

// Answers only the "teacher" key. It reads the credentials and school from the given parameters
// into the engine's members, connects, and fills the list with active teachers of that school.
// Each teacher appears once, keyed by faculty id, with a display name.
bool ExpEngine::LoadBridgeList(XVector<StringPair>& list, const XString& key, ParamMap params)
{
    // The run's parameter pointer serves this call only: the copy goes when it returns.
    const ParamMap* const runParams = m_params;
    // m_params points at the by-value copy for the length of this call.
    m_params = &params;
    struct RestoreParams
    {
        const ParamMap*& target;
        const ParamMap* value;
        // The destructor puts back the run's pointer on every exit, including the early returns
        // and a thrown exception.
        ~RestoreParams() { target = value; }
    } restore{m_params, runParams};

    if (key != "teacher")
    {
        PutLog(7, "This bridge is not set up for this type of paramkey:  " + key, "");
        return false;
    }
    const std::pair<const char*, XString*> inputs[] = {
        {"user", &m_user}, {"pwd", &m_password}, {"dsn", &m_dataPath}, {"school", &m_schoolNumber}};
    for (const auto& [name, member] : inputs)
    {
        *member = ToXString(params.value(QString::fromLatin1(name)));
        // The members already read stay set even when a later value is blank.
        if (member->IsEmpty())
        {
            writeMissing(QString::fromLatin1(name), QString::fromLatin1(name) + QStringLiteral(" missing or blank."));
            return false;
        }
    }

    try
    {
        PutLog(5, "Loading Teacher List", bridgeListMethod);
        // The list is cleared only after every input has passed, so an early return leaves its old
        // contents.
        DeleteStringPairs(&list);
        SetDataPath(m_dataPath);
        Connect(BuildConnectionString(m_dataPath, m_user.CStr(), m_password.CStr()));
        ClearQuery();
        m_distinct = true;

        ODBCTable* rec = AddTable("EA7RECORDS", "REC", false);
        ODBCTable* fac = AddTable("EA7FACULTY", "FAC", false);
        ODBCTable* fsch = AddTable("EA7FACULTYSCHOOLS", "FSCH", false);
        // These tables are added with false, and the code then checks for null, so a missing table
        // ends the call with false.
        if (!rec || !fac || !fsch)
        {
            PutLog(7, "Bridge List Failed, cannot find required staff tables", bridgeListMethod);
            PutLog(4, "Teacher List Failed, can't find staff tables", "teacher");
            CloseTable();
            Disconnect();
            return false;
        }

        const auto field = [this](ODBCTable* table, const char* name)
        { return static_cast<ODBCField*>(AddField(table, name, true)); };
        ODBCField* facultyId = field(fac, "EA7FACULTYID");
        ODBCField* userDefinedId = field(rec, "USERDEFINEDID");
        ODBCField* lastName = field(rec, "LASTNAME");
        ODBCField* firstName = field(rec, "FIRSTNAME");
        ODBCField* middleName = field(rec, "MIDDLENAME");
        ODBCField* recordId = field(rec, "EA7RECORDSID");
        ODBCField* facultyRecordId = field(fac, "EA7RECORDSID");
        ODBCField* schoolFacultyId = field(fsch, "EA7FACULTYID");
        ODBCField* facultyJoinId = field(fac, "EA7FACULTYID");
        ODBCField* schoolId = field(fsch, "SCHOOLSID");
        ODBCField* terminated = field(fac, "TERMINATED");

        AddCondition("", recordId, "=", facultyRecordId);
        AddCondition("AND", facultyJoinId, "=", schoolFacultyId);
        AddCondition("AND", schoolId, "=", SqlLiteral(m_schoolNumber));
        // Only faculty rows whose TERMINATED is 0 are kept.
        AddCondition("AND", terminated, "=", XString("0"));

        // Teachers without a last name come last.
        AddOrder(AddExpressionField("case", lastName, "when '' then 1 else 0 end", "order1"));
        // Within each group, teachers are sorted by last name, then first and middle name, then
        // user-defined id.
        AddOrder(lastName);
        AddOrder(firstName);
        AddOrder(middleName);
        AddOrder(userDefinedId);

        OpenQuery();
        // A query with no rows returns false rather than true with an empty list.
        if (GetRecordCount() == 0)
        {
            PutLog(7, "Bridge List Returned 0 Teachers.", bridgeListMethod);
            CloseTable();
            Disconnect();
            return false;
        }
        PutLog(5, "Found Teachers...", bridgeListMethod);
        StringPair probe{XString(), XString()};
        for (bool more = GetFirstRecord(); more; more = GetNextRecord())
        {
            probe.m_key = GetFieldText(facultyId);
            // Blank ids and repeated ids are dropped, so each teacher keeps the name from its
            // first row in sort order.
            if (probe.m_key.IsEmpty() || list.Search(&probe))
                continue;
            // The middle name is joined to the first name with a space, and the last name goes in
            // front with a comma. For example, "Ng", "Ana" and "Lee" give the form "Ng, Ana Lee".
            const XString name = JoinWithSeparator(
                GetFieldText(lastName), JoinWithSeparator(GetFieldText(firstName), GetFieldText(middleName), " "),
                ", ");
            list.Add(new StringPair(probe.m_key, name));
        }
        CloseTable();
        Disconnect();
        return true;
    }
    catch (...)
    {
        PutLog(7, "Bridge List Failed", bridgeListMethod);
        PutLog(4, "Teacher List Failed, unknown reason", "teacher");
    }
    return false;
}

// Reads STARTDATE and ENDDATE of the academic year whose id equals m_schoolYear or is NULL. Each
// row overwrites both outputs, so the last row read wins, and with no rows the caller's values
// stay. Exceptions are logged and swallowed, so the outputs may then be only partly set.
void ExpEngine::DetermineSchoolStartEndDates(XDate& start, XDate& end)
{
    PutLog(8, "Determine School Start / End Dates...", "");
    try
    {
        ClearQuery();
        ODBCTable* years = AddTable("EA7ACADEMICYEARS", "A", true);
        DataAccessField* startDate = AddField(years, "STARTDATE", false);
        DataAccessField* endDate = AddField(years, "ENDDATE", false);
        ODBCField* yearId = AddConditionField(years, "EA7ACADEMICYEARSID");
        AddCondition("", yearId, "=", SqlLiteral(m_schoolYear));
        // The OR lets a row with a NULL year id match as well as the selected year.
        AddCondition("OR", AddConditionField(years, "EA7ACADEMICYEARSID"), "IS", XString("NULL"));
        PutLog(8, "Looking for School Start and End Dates...", "");
        OpenQuery();
        for (bool more = GetFirstRecord(); more; more = GetNextRecord())
        {
            PutLog(8, "Found a record that contains the School Start/End Dates...", "");
            start = GetFieldDate(startDate);
            PutLog(8, "Start Date set to " + start.Format(m_dateFormat), "");
            end = GetFieldDate(endDate);
            PutLog(8, "End Date set to " + end.Format(m_dateFormat), "");
        }
        CloseTable();
    }
    catch (...)
    {
        PutLog(8, "DetermineSchoolStartEndDates : Unknown Exception Occurred.", "");
    }
}
