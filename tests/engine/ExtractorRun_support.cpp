/*
 * Test harness for extractors: helpers for golden SQL fragments and a generated data source, plus
 * an engine subclass. Its constructor connects, sets school and year, loads the lookups and the
 * included students, and then starts the import into a temporary folder. OpenTable records each
 * query's text before the base class opens it, so Queries can return only what one extractor
 * opened. The other members read back what was written: the last header's names, the custom field
 * keys and the files in the folder.
 */
#include "engine/ExtractorRun_support.h"

#include "OdbcTestConfiguration.h"

std::string extractorSource(const std::string& name, const std::string& extraSql)
{
    // {16, 1} asks for the sixteen-student database, and dataSourceOnce reuses it for later calls
    // under the same name.
    return fixtures::OdbcTestConfiguration::instance().dataSourceOnce(name, {16, 1}, extraSql);
}

std::string SqlFrom(const std::vector<std::pair<const char*, const char*>>& tables)
{
    std::string text = " FROM ";
    // A comma goes before every table but the first; {{"A","X"},{"B","Y"}} gives FROM "A" X WITH
    // (NOLOCK) , "B" Y WITH (NOLOCK)   WHERE.
    for (std::size_t i = 0; i < tables.size(); ++i)
        text += std::string(i ? ", " : "") + "\"" + tables[i].first + "\" " + tables[i].second + " WITH (NOLOCK) ";
    return text + "  WHERE ";
}

std::string SqlYearClause(const char* alias, const char* year)
{
    const std::string column = std::string(alias) + ".\"EA7ACADEMICYEARSID\"";
    // Two spaces after OR match the engine's text exactly, which matters because tests compare
    // whole strings.
    return " AND ( " + column + " = '" + year + "' OR  " + column + " IS NULL )";
}

ExtractorRun::ExtractorRun(const std::string& dsn, const std::string& school, const std::string& year)
{
    Connect(fixtures::OdbcTestConfiguration::adoConnectionString(dsn).c_str());
    // The export folder is pointed at the temporary folder before StartImport, so files land where
    // ExportFile reads them.
    m_qdeFolder = XFileSpec(m_folder.Path().c_str());
    m_schoolNumber = school.c_str();
    m_schoolYear = year.c_str();
    LoadTableEntries();
    LoadCountryCodes();
    // The lookups and the Included Students list are loaded before the import starts, ready for
    // the extractors run later.
    LoadIncludedStudents();
    StartImport();
}

std::vector<std::string> ExtractorRun::Queries(void (ExpEngine::*extractor)())
{
    // Cleared first, so queries opened by the constructor's loading calls or by earlier extractors
    // are left out.
    m_queries.clear();
    (this->*extractor)();
    return m_queries;
}

bool ExtractorRun::OpenTable(bool run)
{
    // The text is recorded before opening, so a query that fails to open still appears.
    m_queries.push_back(BuildQuery().CStr());
    return ExpEngine::OpenTable(run);
}

std::vector<std::string> ExtractorRun::LastHeaderNames() const
{
    std::vector<std::string> names;
    // Requires at least one header, since the last one is read at Count() - 1.
    for (const OrmelExpHeaderField* field : Headers()[Headers().Count() - 1]->GetFields())
        names.emplace_back(field->GetName().CStr());
    return names;
}

std::vector<std::string> ExtractorRun::CustomKeys() const
{
    std::vector<std::string> keys;
    for (const OrmelExpCustomField* field : CustomFields())
        keys.emplace_back(field->GetKey().CStr());
    return keys;
}

std::string ExtractorRun::ExportFile(const std::string& name) const
{
    return ReadRawFile(m_folder / name);
}

std::vector<std::vector<std::string>> ExtractorRun::ExportRows(const std::string& name) const
{
    const std::string content = ExportFile(name);
    std::vector<std::vector<std::string>> rows;
    // Only lines ending in CRLF are returned, so text after the last CRLF is dropped. Splitting
    // a<TAB><TAB>b gives a, an empty field and b, and the final push keeps an empty field after a
    // trailing tab.
    for (std::size_t start = 0, end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2)
    {
        const std::string line = content.substr(start, end - start);
        std::vector<std::string>& row = rows.emplace_back();
        std::size_t from = 0;
        for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
            row.push_back(line.substr(from, tab - from));
        row.push_back(line.substr(from));
    }
    return rows;
}

bool ExtractorRun::ExportFileExists(const std::string& name) const
{
    return RawExists(m_folder / name);
}

void ExtractorRun::SetOneCalendarSession(const std::string& session)
{
    // The previous pairs go through DeleteStringPairs first; afterwards exactly one pair remains,
    // with the session as key and an empty value.
    DeleteStringPairs(&m_calendarRefs);
    m_calendarRefs.Add(new StringPair(XString(session.c_str()), XString()));
}

// The same held day as the other test engines, so date conditions in golden SQL never change.
XDate ExtractorRun::Today() const
{
    XDate today;
    today.SetYMD(2014, 10, 5);
    return today;
}
