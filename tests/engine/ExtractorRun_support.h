#pragma once

#include "engine/ExpEngine.h"

#include "support/TempFolder.h"

#include <string>
#include <utility>
#include <vector>

// A sixteen-student database under its own data source name, generated once per test program; the SQL runs on
// it after generation.
std::string extractorSource(const std::string& name, const std::string& extraSql = "");

// The FROM clause of golden SQL up to its WHERE: each table quoted, with its alias and the lock hint.
std::string SqlFrom(const std::vector<std::pair<const char*, const char*>>& tables);
// " AND ( alias.EA7ACADEMICYEARSID = 'year' OR  alias.EA7ACADEMICYEARSID IS NULL )" as golden SQL.
std::string SqlYearClause(const char* alias, const char* year = "2");

// The engine connected to a generated data source, running one extractor at a time into a temporary
// export folder; it remembers the SQL of every query it opens. Run parameters are set directly, today is
// fixed at 2014-10-05.
class ExtractorRun : public ExpEngine
{
public:
    explicit ExtractorRun(const std::string& dsn, const std::string& school = "1", const std::string& year = "2");

    // Runs the extractor; answers the SQL of the queries it opened, in order.
    std::vector<std::string> Queries(void (ExpEngine::*extractor)());
    // The header names of the last table written.
    std::vector<std::string> LastHeaderNames() const;
    // The keys of the custom fields declared so far, in order.
    std::vector<std::string> CustomKeys() const;
    // The content of a file of the export folder.
    std::string ExportFile(const std::string& name) const;
    bool ExportFileExists(const std::string& name) const;
    // The lines of a table file of the export folder, each split at its TABs (an empty last field counts).
    std::vector<std::vector<std::string>> ExportRows(const std::string& name) const;
    // One calendar session as the calendar file leaves it.
    void SetOneCalendarSession(const std::string& session);

    bool OpenTable(bool run) override;

protected:
    XDate Today() const override;

private:
    TempFolder m_folder{"tarvex-extractor"};
    std::vector<std::string> m_queries;
};
