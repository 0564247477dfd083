/*
 * Implements the in-memory table writer and the shared test helpers. Columns are found by name in
 * sourceColumns, the record calls move one row index across rows, and OpenTable and ClearQuery
 * only count their calls.
 */
#include "bridge/MemoryTable_support.h"

#include <algorithm>

MemoryTableWriter::MemoryTableWriter()
{
    // A fixed clock, so time stamps in the output stay the same from run to run.
    now = At(2014, 10, 5, 9, 5, 3);
}

bool MemoryTableWriter::AddSourceColumn(const std::string& name, const char* customKey,
                                        const char* customTitle)
{
    // A column the source lacks is never added, so it drops out of the file and the header alike.
    if (std::find(sourceColumns.begin(), sourceColumns.end(), name) == sourceColumns.end())
        return false;
    AddColumn(
        nullptr, name.c_str(),
        [this, name](XString& value)
        {
            if (beforeValue)
                beforeValue(m_row);
            value = Value(name).c_str();
        },
        0);
    // A custom key also gives the field the custom basic field kind and noformat; without a key,
    // both stay null.
    AddHeaderField(name.c_str(), customKey, customTitle, customKey ? "#custombasicfield" : nullptr,
                   customKey ? "noformat" : nullptr);
    return true;
}

std::string MemoryTableWriter::Value(const std::string& column) const
{
    // An unknown name yields the index sourceColumns.size(), so at() throws std::out_of_range.
    const auto index = std::find(sourceColumns.begin(), sourceColumns.end(), column) - sourceColumns.begin();
    return rows.at(m_row).at(static_cast<std::size_t>(index));
}

bool MemoryTableWriter::OpenTable(bool run)
{
    ++openCalls;
    openedWithRun = run;
    return true;
}

bool MemoryTableWriter::GetFirstRecord()
{
    // Resets to the first row; an empty table answers false straight away.
    m_row = 0;
    return m_row < rows.size();
}

bool MemoryTableWriter::GetNextRecord()
{
    ++m_row;
    return m_row < rows.size();
}

void MemoryTableWriter::ClearQuery()
{
    ++clearQueryCalls;
}

void UseEngineSettings(MemoryTableWriter& writer)
{
    writer.m_gradesDontCreateSections = true;
    writer.m_termsAreBins = true;
    writer.m_maxExpectedTimeSlots = 50;
    writer.m_minVersion = XVersion("7.5.0");
}

ParamMap IdentityParams()
{
    return {
        {QStringLiteral("appTitle_"), QStringLiteral("Veldmoor Data Extractor for Education Edge")},
        {QStringLiteral("appType_"), QStringLiteral("Data Extractor")},
        {QStringLiteral("appShortName_"), QStringLiteral("Education Edge")},
        {QStringLiteral("appVersion_"), QStringLiteral("3.2.2.0")},
        {QStringLiteral("appAlias_"), QStringLiteral("tarvex_de")},
        {QStringLiteral("appBuildDate_"), QStringLiteral("Jan 14 2014 10:11:12")},
    };
}

XDateTime At(int year, int month, int day, int hour, int minute, int second)
{
    XDate date;
    date.SetYMD(year, month, day);
    // XTime takes milliseconds since midnight.
    return XDateTime(date, XTime(((hour * 60 + minute) * 60 + second) * 1000));
}
