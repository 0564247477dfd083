#pragma once

#include "bridge/TestWriter_support.h"

#include <functional>
#include <string>
#include <vector>

// The writer over a small in-memory table, standing in for the data-access classes: rows of texts under
// column names, walked by the record operations, with a clock the test sets.
class MemoryTableWriter : public TestWriter
{
public:
    MemoryTableWriter();

    // The source table: its column names and rows (each row one text per column).
    std::vector<std::string> sourceColumns;
    std::vector<std::vector<std::string>> rows;
    // Called with the row index before a getter reads a value of that row; may throw.
    std::function<void(std::size_t row)> beforeValue;
    std::string sql = "SELECT \"A\" FROM \"T\"";
    XDateTime now;

    // As the data-access layer adds an output column: when the source has the column, a column that
    // writes its value and the header field (with the custom field, when a key is given); when it lacks
    // it, nothing, so the column drops out of the file and the header alike. Returns whether it was added.
    bool AddSourceColumn(const std::string& name, const char* customKey = nullptr,
                         const char* customTitle = nullptr);
    // The value of the named column in the current row.
    std::string Value(const std::string& column) const;
    std::size_t CurrentRow() const { return m_row; }

    int openCalls = 0;
    bool openedWithRun = false;
    int clearQueryCalls = 0;
    std::vector<std::string> deletedUpdateFolders;

    bool OpenTable(bool run) override;
    bool GetFirstRecord() override;
    bool GetNextRecord() override;
    void ClearQuery() override;
    XString BuildQuery() override { return sql.c_str(); }
    void DeleteUpdateFiles(const XFileSpec& folder) override
    {
        deletedUpdateFolders.push_back(folder.GetPath());
    }

    using QDEWriter::m_attendanceDoesntCreateDates;
    using QDEWriter::m_columns;
    using QDEWriter::m_crsKeyInSecKey;
    using QDEWriter::m_currentColumn;
    using QDEWriter::m_currentHeader;
    using QDEWriter::m_dateFormat;
    using QDEWriter::m_exportSource;
    using QDEWriter::m_gradesDontCreateSections;
    using QDEWriter::m_maxExpectedBins;
    using QDEWriter::m_maxExpectedDays;
    using QDEWriter::m_maxExpectedPeriods;
    using QDEWriter::m_maxExpectedTerms;
    using QDEWriter::m_maxExpectedTimeSlots;
    using QDEWriter::m_minVersion;
    using QDEWriter::m_nameFormat;
    using QDEWriter::m_quotes;
    using QDEWriter::m_schoolName;
    using QDEWriter::m_showInfo;
    using QDEWriter::m_startTime;
    using QDEWriter::m_tableFile;
    using QDEWriter::m_tableTitle;
    using QDEWriter::m_termsAreBins;
    using QDEWriter::m_updateFile;
    using QDEWriter::m_updateMode;
    using QDEWriter::m_verify;

protected:
    XDateTime Now() const override { return now; }

private:
    std::size_t m_row = 0;
};

// The engine's export settings and the bridge's identity values.
void UseEngineSettings(MemoryTableWriter& writer);
ParamMap IdentityParams();

// A date and time from its parts.
XDateTime At(int year, int month, int day, int hour, int minute, int second);
