/*
 * Test helpers for the query-model database class. They connect through the ODBC test
 * configuration's connection string, turn the log into "level|method|message" lines and read the
 * current header's field names in order.
 */
#include "QueryModelTask_support.h"

#include "fixtures/OdbcTestConfiguration.h"

void QueryModelTask::ConnectTo(const std::string& dsn)
{
    Connect(fixtures::OdbcTestConfiguration::adoConnectionString(dsn).c_str());
}

std::vector<std::string> QueryModelTask::LogLines(int level) const
{
    std::vector<std::string> lines;
    for (const LogEntry& entry : Log())
    {
        // A level of -1 keeps every entry. Any other value keeps only entries whose level equals
        // it exactly.
        if (level == -1 || entry.level == level)
            lines.push_back(std::to_string(entry.level) + "|" + entry.method + "|" + entry.message);
    }
    return lines;
}

std::vector<std::string> HeaderNames(const QueryModelTask& task)
{
    std::vector<std::string> names;
    // With no current header the result is an empty list, so callers can compare it without
    // checking first.
    if (task.m_currentHeader)
    {
        for (const OrmelExpHeaderField* field : task.m_currentHeader->GetFields())
            names.emplace_back(field->GetName().CStr());
    }
    return names;
}
