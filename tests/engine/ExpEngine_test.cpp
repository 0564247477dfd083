/*
 * Tests the engine's query building and record callbacks: the student filter's three forms and
 * their SQL, how comma-separated codes become grouped terms, what each export callback makes of a
 * row, and how the inactive-date option is parsed and logged. A subclass writes run parameters
 * straight into the engine's fields and holds today at 2014-10-05. It offers two helpers: one
 * builds the Included Students query and returns its text without running it, and the other runs
 * every callback over each row of a generated table. Golden SQL pieces in the unnamed namespace
 * are joined per case, so each form's expected text shows only what it adds.
 */
#include "engine/ExpEngine.h"

#include "OdbcTestConfiguration.h"
#include "framework/LogManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
// The engine with its run parameters set directly and today fixed, connected to the shared source database.
class TestEngine : public ExpEngine
{
public:
    // The dsn defaults to the shared source, and the callbacks test passes its own generated data
    // source name; the shared source database is requested first either way.
    explicit TestEngine(const std::string& dsn = fixtures::OdbcTestConfiguration::kSourceDsn)
    {
        fixtures::OdbcTestConfiguration::instance().sourceDatabase();
        Connect(fixtures::OdbcTestConfiguration::adoConnectionString(dsn).c_str());
    }

    // Each callback's value for every row of CALLBACKCASES, the case's own column the current one, the
    // other columns in the slots the callbacks read.
    std::vector<std::map<std::string, std::string>> CallbackValues()
    {
        // The code lookups are loaded before the table is opened, since expected texts such as
        // Enrolled and United States can only come from them.
        LoadTableEntries();
        LoadCountryCodes();
        BeginTable("Callback cases", "", 0);
        // One table with alias T. OWN is added first as the column whose field becomes the current
        // column below; the callbacks read it as their own value.
        ODBCTable* t = AddTable("CALLBACKCASES", "T", true, "");
        ODBCField* own = AddOutputField(t, "OWN", nullptr, nullptr, true, 0);
        const std::pair<int, const char*> slotColumns[] = {
            {PrimaryProviderField, "P1"}, {PrimaryPolicyField, "P2"},   {PrimaryContactField, "P3"},
            {SecondProviderField, "Q1"},  {SecondPolicyField, "Q2"},    {SecondContactField, "Q3"},
            {BirthStateField, "STATE"},   {BirthCountryField, "COUNTRY"}, {CarMakeField, "MAKE"},
            {CarModelField, "MODEL"},     {TreatPermissionField, "FLAG"}, {MedicationAmountField, "AMOUNT"},
            {MedicationFrequencyField, "FREQ"},
        };
        // Each other column is stored in its m_tableFields slot, which is where the callbacks read
        // their extra values from.
        for (const auto& [slot, name] : slotColumns)
            m_tableFields[slot] = AddOutputField(t, name, nullptr, nullptr, true, 0);
        // Pointers to base-class members with one signature, so a single loop calls all thirteen
        // and stores each result under its name.
        const std::pair<const char*, void (ExpEngine::*)(XString&)> callbacks[] = {
            {"TableEntryText", &ExpEngine::GetTableEntryText}, {"CountryText", &ExpEngine::GetCountryText},
            {"GenderLetter", &ExpEngine::GetGenderLetter},     {"Birthplace", &ExpEngine::GetBirthplace},
            {"CarInfo", &ExpEngine::GetCarInfo},               {"InsuranceNote", &ExpEngine::GetInsuranceNote},
            {"TreatNote", &ExpEngine::GetTreatNote},           {"MedicationNote", &ExpEngine::GetMedicationNote},
            {"ZeroIfOne", &ExpEngine::GetZeroIfOne},           {"OneIfOne", &ExpEngine::GetOneIfOne},
            {"ZeroAsNo", &ExpEngine::GetZeroAsNo},             {"MedHistKey", &ExpEngine::GetMedHistKey},
            {"PercentText", &ExpEngine::GetPercentText},
        };
        // The column lives on this stack frame, so m_currentColumn is reset to null before
        // returning, which leaves no pointer to it behind.
        ExportColumn column;
        column.m_field = own;
        m_currentColumn = &column;
        std::vector<std::map<std::string, std::string>> rows;
        OpenTable(true);
        // Every callback runs on every record, so each row map holds all thirteen names, even for
        // callbacks the test does not check.
        for (bool more = GetFirstRecord(); more; more = GetNextRecord())
        {
            std::map<std::string, std::string>& row = rows.emplace_back();
            for (const auto& [name, callback] : callbacks)
            {
                // A fresh XString for each call, so one callback's output never carries into the
                // next.
                XString value;
                (this->*callback)(value);
                row[name] = value.CStr();
            }
        }
        m_currentColumn = nullptr;
        EndTable();
        return rows;
    }

    // The Included Students query for the parameters.
    std::string IncludedStudentsSql(const XString& school, const XString& year, const XString& activeCodes,
                                    const XString& gradeLevels, const XDate& inactiveDate)
    {
        // The five run parameters overwrite what the previous call left, because the same engine
        // is reused for every case.
        m_schoolNumber = school;
        m_schoolYear = year;
        m_activeCodes = activeCodes;
        m_gradeLevels = gradeLevels;
        m_inactiveDate = inactiveDate;
        // AddStudentTables fills enrolments through its reference argument, and StudentFilter
        // needs both tables for its joins. The text is taken between BeginTable and EndTable, and
        // the table is never opened.
        BeginTable("Included Students LUT", "", 0);
        ODBCTable* enrolments = nullptr;
        ODBCTable* students = AddStudentTables(enrolments);
        StudentFilter(students, enrolments);
        const std::string sql = BuildQuery().CStr();
        EndTable();
        return sql;
    }

    const XDate& InactiveDate() const { return m_inactiveDate; }

protected:
    // Held at one day so that the current form's DATEENROLLEDTO >= '2014-10-05' in currentHead
    // matches on any run.
    XDate Today() const override
    {
        XDate today;
        today.SetYMD(2014, 10, 5);
        return today;
    }
};

XDate Date(int year, int month, int day)
{
    XDate date;
    date.SetYMD(year, month, day);
    return date;
}

// Every form starts with selectHead and frame and shares baseConditions. statusHead adds the
// status table, the DATEENROLLEDTO column and the clause for year 5; currentHead then adds the
// active and not-yet-ended conditions.
const std::string selectHead = "SELECT S.\"EA7STUDENTSID\", E.\"DATEENROLLEDFROM\"";
const std::string frame = " FROM \"EA7STUDENTS\" S WITH (NOLOCK) , \"EA7APPLICATIONSENROLLMENTS\" E WITH (NOLOCK) ";
const std::string baseConditions = "  WHERE S.\"SCHOOLSID\" = '12' AND S.\"EA7RECORDSID\" = E.\"EA7RECORDSID\" AND "
                                   "E.\"DATEENROLLEDFROM\" IS NOT NULL";
const std::string statusHead = selectHead + ", E.\"DATEENROLLEDTO\"" + frame + ", \"TABLEENTRIES\" TBL WITH (NOLOCK) " +
                               baseConditions +
                               " AND ( E.\"EA7ACADEMICYEARSID\" = '5' OR  E.\"EA7ACADEMICYEARSID\" IS NULL ) AND "
                               "E.\"STATUS\" = TBL.\"TABLEENTRIESID\"";
const std::string currentHead = statusHead + " AND E.\"ACTIVEENROLLMENT\" <> 0 AND ( E.\"DATEENROLLEDTO\" >= "
                                             "'2014-10-05' OR E.\"DATEENROLLEDTO\" IS NULL)";
// The grade form has no enrolment end column and no year clause; it joins EA7RECORDS and
// TABLEENTRIES to reach the grade level's description instead.
const std::string gradeHead = selectHead + frame +
                              ", \"EA7RECORDS\" GCREC WITH (NOLOCK) , \"TABLEENTRIES\" GC WITH (NOLOCK) " +
                              baseConditions +
                              " AND S.\"EA7RECORDSID\" = GCREC.\"EA7RECORDSID\" AND GCREC.\"GRADELEVEL\" = "
                              "GC.\"TABLEENTRIESID\"";
} // namespace

// Grade levels, when given, decide the form whatever the codes and date hold. Otherwise a set
// inactive date gives the cut-off form, with no ACTIVEENROLLMENT test, and otherwise the current
// form with status codes. Codes are split at commas and trimmed: 'A,' ends after A, ',A' starts
// with an empty code, and blanks alone give one empty code.
TEST(StudentFilter, theThreeForms_writeTheirConditionsAsTheGoldenSqlHoldsThem)
{
    struct Case
    {
        const char* name;
        const char* activeCodes;
        const char* gradeLevels;
        XDate inactiveDate;
        std::string sql;
    };
    const Case cases[] = {
        {"current, no codes", "", "", XDate(), currentHead},
        {"current, two codes trimmed", "A, B", "", XDate(),
         currentHead + " AND ( TBL.\"Description\" = 'A' OR TBL.\"Description\" = 'B')"},
        {"a final comma adds nothing", "A,", "", XDate(), currentHead + " AND ( TBL.\"Description\" = 'A')"},
        {"a first comma adds the empty code", ",A", "", XDate(),
         currentHead + " AND ( TBL.\"Description\" = '' OR TBL.\"Description\" = 'A')"},
        {"blanks give one empty code", "   ", "", XDate(), currentHead + " AND ( TBL.\"Description\" = '')"},
        {"a quote is doubled", "O'Brien", "", XDate(), currentHead + " AND ( TBL.\"Description\" = 'O''Brien')"},
        {"cut-off form ignores the codes", "A, B", "", Date(2014, 6, 30),
         statusHead + " AND (  E.\"DATEENROLLEDTO\" IS NULL OR E.\"DATEENROLLEDTO\" >= '2014-06-30')"},
        {"grade form ignores codes and date", "A", "Grade 12, K", Date(2014, 6, 30),
         gradeHead + " AND ( GC.\"Description\" <> 'Grade 12' AND GC.\"Description\" <> 'K')"},
        {"a quoted grade", "", "K'1", XDate(), gradeHead + " AND ( GC.\"Description\" <> 'K''1')"},
    };
    TestEngine engine;
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(engine.IncludedStudentsSql("12", "5", row.activeCodes, row.gradeLevels, row.inactiveDate), row.sql);
    }
}

// Builds the query twice per case, once with plain values and once with one parameter holding
// quotes. It then swaps the doubled-quote literal back for the plain literal. If the two queries
// are then equal, the quotes changed only that literal.
TEST(StudentFilter, aQuoteInAnyRunParameter_changesNothingButItsLiteral)
{
    struct Case
    {
        const char* name;
        const char* school;
        const char* year;
        const char* activeCodes;
        const char* gradeLevels;
        // The plain value's literal and the quoted value's literal.
        std::string plain;
        std::string quoted;
    };
    const Case cases[] = {
        {"school", "O'Neill-1", "5", "A", "", "'12'", "'O''Neill-1'"},
        {"year", "12", "5' OR '1'='1", "A", "", "'5'", "'5'' OR ''1''=''1'"},
        {"status code", "12", "5", "x') OR ('1'='1", "", "'A')", "'x'') OR (''1''=''1')"},
        {"grade level", "12", "5", "", "K') OR ('1'='1", "'A')", "'K'') OR (''1''=''1')"},
    };
    TestEngine engine;
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        // A case with grade levels gets grade A in its plain query, so both queries take the grade
        // form; the others use status code A.
        const bool grades = row.gradeLevels[0] != '\0';
        const std::string plain = engine.IncludedStudentsSql("12", "5", "A", grades ? "A" : "", XDate());
        std::string quoted = engine.IncludedStudentsSql(row.school, row.year, row.activeCodes, row.gradeLevels, XDate());
        // Only the first match is put back, so the test also requires each value to appear once in
        // the query.
        const std::size_t at = quoted.find(row.quoted);
        ASSERT_NE(at, std::string::npos) << quoted;
        quoted.replace(at, row.quoted.size(), row.plain);
        EXPECT_EQ(quoted, plain);
    }
}

// One term per code: the first takes the opening conjunction, later ones the joiner, and the last
// literal carries the closing parenthesis. Empty input gives no terms, a lone comma one empty
// literal, and a quote is doubled.
TEST(CodeGroupTerms, splitsTrimsAndClosesTheGroup)
{
    struct Case
    {
        const char* codes;
        std::vector<std::pair<std::string, std::string>> terms;
    };
    const Case cases[] = {
        {"", {}},
        {"A", {{"AND (", "'A')"}}},
        {" A , B ,C", {{"AND (", "'A'"}, {"OR", "'B'"}, {"OR", "'C')"}}},
        {"A,", {{"AND (", "'A')"}}},
        {",", {{"AND (", "'')"}}},
        {"it's", {{"AND (", "'it''s')"}}},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.codes);
        std::vector<std::pair<std::string, std::string>> terms;
        for (const CodeTerm& term : CodeGroupTerms(row.codes, "AND (", "OR"))
            terms.emplace_back(term.conjunction.CStr(), term.literal.CStr());
        EXPECT_EQ(terms, row.terms);
    }
}

// Generates a data source, creates CALLBACKCASES in it and reads all seven rows through the
// engine; the cases pick results by row index, so the insert order fixes what each index means.
TEST(ExpEngineCallbacks, turnTheCurrentRecordIntoExportText)
{
    auto& odbc = fixtures::OdbcTestConfiguration::instance();
    const std::string path = odbc.generateDataSource("EngineCallbacks", {4, 1});
    // OWN is the callback's own column; the others sit in the slots. Country 1 is United States, table entry
    // 101 Enrolled; 999 has no entry anywhere.
    fixtures::runSql(path, R"(
CREATE TABLE CALLBACKCASES (OWN TEXT, P1 TEXT, P2 TEXT, P3 TEXT, Q1 TEXT, Q2 TEXT, Q3 TEXT, STATE TEXT,
  COUNTRY INTEGER, MAKE TEXT, MODEL TEXT, FLAG INTEGER, AMOUNT TEXT, FREQ TEXT);
INSERT INTO CALLBACKCASES VALUES
  ('', 'A', 'B', 'C', '', '', '', 'TX', 1, '', '', 1, '5 mg', ''),
  ('1', '', '', '', '', 'D', '', '', NULL, 'Ford', '', 0, '', 'daily'),
  ('2', 'A', '', '', '', 'D', '', '', 999, '', 'Fiesta', NULL, '', ''),
  ('101', '', '', '', 'E', '', 'F', ' ', NULL, '', '', NULL, '', ''),
  ('999', '', '', '', '', '', '', '', NULL, '', '', NULL, '', ''),
  ('Cork', '', '', '', '', '', '', 'QC', 1, '', '', NULL, '', ''),
  (NULL, '', '', '', '', '', '', '', NULL, '', '', NULL, '', '');
)");
    TestEngine engine("EngineCallbacks");
    const std::vector<std::map<std::string, std::string>> rows = engine.CallbackValues();
    // Seven rows were inserted; a short result stops here before any indexing.
    ASSERT_EQ(rows.size(), 7u);
    struct Case
    {
        std::size_t row;
        const char* callback;
        const char* value;
    };
    // For example, row 0's Birthplace joins STATE TX with country 1 as 'TX, United States', row 5
    // puts OWN Cork before QC, and row 2's InsuranceNote joins P1 A and Q2 D as 'Provider: A, D'.
    const Case cases[] = {
        {0, "Birthplace", "TX, United States"},
        {5, "Birthplace", "Cork QC, United States"},
        {1, "Birthplace", "1"},
        {6, "Birthplace", ""},
        {3, "Birthplace", "101"},
        {0, "InsuranceNote", "Provider: A; Policy: B; Contact: C"},
        {1, "InsuranceNote", "Policy: D"},
        {2, "InsuranceNote", "Provider: A, D"},
        {3, "InsuranceNote", "Provider: E, F"},
        {0, "GenderLetter", ""},
        {1, "GenderLetter", "M"},
        {2, "GenderLetter", "F"},
        {6, "GenderLetter", ""},
        {0, "CarInfo", "  "},
        {1, "CarInfo", "1 Ford "},
        {2, "CarInfo", "2  Fiesta"},
        {3, "TableEntryText", "Enrolled"},
        {4, "TableEntryText", "999"},
        {6, "TableEntryText", ""},
        {1, "CountryText", "United States"},
        {4, "CountryText", ""},
        {0, "MedicationNote", "Amount: 5 mg "},
        {1, "MedicationNote", "Frequency: daily 1"},
        {1, "TreatNote", "Not allowed to treat this person."},
        {1, "ZeroIfOne", "0"},
        {2, "ZeroIfOne", "1"},
        {6, "ZeroIfOne", "1"},
        {1, "OneIfOne", "1"},
        {6, "OneIfOne", "0"},
        {0, "ZeroAsNo", "Yes"},
        {1, "ZeroAsNo", "Yes"},
        {1, "MedHistKey", "MH-1"},
        {2, "PercentText", "2%"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.callback) + " row " + std::to_string(c.row));
        EXPECT_EQ(rows[c.row].at(c.callback), c.value);
    }
}

// Valid mm/dd/yyyy texts are kept, 29 February of a leap year among them. Impossible days, months
// out of range and other formats leave an empty date and log one warning. An empty text leaves the
// date empty and logs nothing.
TEST(ExpEngine, theInactiveDate_isACalendarDateOrNone_andAnUnusableTextIsLogged)
{
    const struct
    {
        const char* text;
        XDate expected;
        bool logged;
    } cases[] = {
        {"06/30/2014", Date(2014, 6, 30), false},
        {"02/29/2016", Date(2016, 2, 29), false},
        {"02/30/2015", XDate(), true},
        {"02/29/2015", XDate(), true},
        {"13/01/2015", XDate(), true},
        {"99/99/9999", XDate(), true},
        {"00/10/2015", XDate(), true},
        {"2014-06-30", XDate(), true},
        {"", XDate(), false},
    };
    // The log goes to an in-memory channel with its clock held at 12:00, so the whole warning
    // line, tabs and time included, compares exactly; clear() before each case stops lines from
    // piling up.
    BufferChannel console;
    LogManager logger(QStringLiteral("Test"), QString(), QString(), console);
    logger.setClock([] { return QDateTime(QDate(2014, 10, 5), QTime(12, 0)); });
    TestEngine engine;
    engine.connectLog(&logger);
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.text);
        console.clear();
        engine.SetInactiveDate(row.text);
        EXPECT_EQ(engine.InactiveDate(), row.expected);
        EXPECT_EQ(console.data(), row.logged ? "log\tWarning      \t12:00:00\tExpEngine::Extract\tThe option "
                                               "inactivedate holds no valid date (mm/dd/yyyy): " +
                                                   std::string(row.text) + "; it is ignored.\n"
                                             : "");
    }
}
