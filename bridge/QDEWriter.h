#pragma once

#include "bridge/BridgeTaskBase.h"
#include "bridge/ExportColumn.h"
#include "bridge/OrmelExpCustomField.h"
#include "bridge/OrmelExpHeader.h"
#include "foundation/XVersion.h"
#include "libraries/sqlitewrapper/cpp/Database.h"
#include "libraries/sqlitewrapper/cpp/Query.h"

#include <map>
#include <memory>
#include <string>

// The export writer of the task: the folders and settings that SchoolConfig.xml remembers between runs,
// and the change check against them. The data-access classes below it supply the data source.
// It also writes the export files of a full export: one table file per table, through the columns and the
// record operations that the data-access classes supply, and the header file that lists them.
class QDEWriter : public BridgeTaskBase
{
public:
    QDEWriter();
    ~QDEWriter() override;

    // The data source text of the run (the "dsn" parameter).
    virtual XString GetDataPath() = 0;

    // Rewrites SchoolConfig.xml from this run's settings and the update date (one day earlier than the
    // date in memory), then empties the element list. Throws XException when the file cannot be written;
    // the previous file then stays.
    void SaveBridgeConfig();
    // Whether the settings differ from those SchoolConfig.xml holds, letter case ignored; a file without
    // all fourteen settings counts as changed. Each differing setting is logged at level 7.
    bool ConfigurationChanged();

    // The export files: the run lifecycle, the table files and the header file.

    // Start of a run, before the connection opens: reads the global folder from SchoolConfig.xml and, when
    // the configuration changed, clears the export folder's update state so the next update starts over.
    virtual void StartQDEWriter();
    // End of a run: saves SchoolConfig.xml, clears the headers, reports "Export complete." and
    // "bridge_complete". The data-access class replaces it with a longer end.
    virtual void ExportComplete();
    // Start of a full export: forgets the headers of earlier tables and notes the start time.
    virtual void StartImport();
    // End of a full export: writes the header file. Returns 0; a write error throws XException.
    virtual int FinishImport();
    // Nothing in this bridge calls it.
    virtual void WriterHook() {}
    // Column command 4; does nothing in this bridge.
    virtual void RunColumnCommand(DataAccessField* field);
    // The export-folder clean-up after a configuration change: the previous update files, the state file,
    // the host's attendance folders and the attendance cache. A failure logs and throws XException.
    virtual void DeleteUpdateFiles(const XFileSpec& folder);
    // Deletes the export data files (".qde") of the folder; nothing in this bridge calls it.
    void DeleteQDEFiles(XFileSpec folder);

    // The update file ("Update <time>.QDW"): opened by StartUpdate on the engine's text file, written
    // under a temporary name and put in place by FinishUpdate, which then marks the exported attendance.
    void StartUpdate(XTextFile* file);
    void StartUpdateFile(XTextFile* file);
    void FinishUpdate();
    // Drops an unfinished update: the temporary file goes, the cache marks are rolled back. Never throws.
    void AbortUpdate() noexcept;
    // The changed cached attendance into the open update file.
    virtual void WriteCachedAttendance() {}

    // The attendance cache ("Attendance/Attendance.db" in the export folder).
    bool SetAttendanceDatabase(const char* folder);
    void DeleteAttendanceDatabase();
    void CloseAttendanceDatabase() noexcept;
    bool CreateAttendanceTable(const char* table);
    void DropAttendanceTable(const char* table);
    virtual bool CheckSQLiteUpdateDate(const char* element);
    bool SQLiteTableExists(sqlite::Database& database, const char* name);
    // Empties newcode from the date on (every row when the date is empty); returns the rows changed or -1.
    int BlankNewCodeInSQLiteDB(const char* table, const XDate& from);
    // The rows written (0 or 1), or -1 after a logged error.
    int InsertAttendanceRow(const char* table, const XString& stdkey, const XDate& date, const XString& key,
                            const XString& header, const XString& oldCode, const XString& newCode,
                            const XString& reason, const XString& excused, const XString& absent,
                            const XString& tardy, const XString& truant, const XString& discipline);
    // Update-or-insert; the rows the last statement changed, or -1 after a logged error.
    int UpdateAttendanceRow(const char* table, const XString& stdkey, const XDate& date, const XString& key,
                            const XString& header, const XString& oldCode, const XString& newCode,
                            const XString& reason, const XString& excused, const XString& absent,
                            const XString& tardy, const XString& truant, const XString& discipline);

    // Loading of the attendance query into the cache, window by window of change dates.
    void StartAttTable(const char* table, bool useOverlap, bool extendWindow);
    void WriteAttendanceTable(const XDate& schoolStart, const XDate& schoolEnd, const RowFilter& filter,
                              bool lastWindowFlag);
    // Replaces the change-date conditions of the current query by those of the window.
    virtual void FilterAttendance(const XDate& from, const XDate& to);
    // Forgets the change-date fields of the attendance filter.
    virtual void ClearAttendanceFilter();
    // "dd/mm/yyyy|hh:nn:ss " of now.
    virtual XString GetTimeStamp();

    // Record operations that the data-access classes supply. The bodies here describe an empty source:
    // no query opens, no record exists, the SQL text is empty.

    // Runs the current query (when run is true); false when it could not be opened.
    virtual bool OpenTable(bool run);
    // OpenTable(true) for rows that are read once, forward, and whose count is not used (the table writer,
    // the photos, the lookups): the query is then read forward-only, so its rows are never all held at once.
    bool OpenTableToReadOnce();
    // Moves to the first record of the open query; false when there is none.
    virtual bool GetFirstRecord();
    // Moves to the next record; false past the last.
    virtual bool GetNextRecord();
    // Forgets the current query.
    virtual void ClearQuery();
    // The SQL text of the current query, for messages.
    virtual XString BuildQuery();

    // Starts a table: its title and file name become current, the host sees "Reading <title>...", and a
    // new header record is appended and made current.
    void StartTable(const XString& title, const XString& fileName, int safeInclude);
    // Logs the end of the current table.
    void LogTableFinished();
    // Destroys every header record. m_currentHeader then dangles until the next StartTable.
    void ClearHeaders();
    // The section start and end of the current header in an update file.
    void WriteCurrentHeader(XFile& file);
    void WriteCurrentFooter(XFile& file);

    // Appends an output column to the current table; the list owns it. Returns the column.
    ExportColumn* AddColumn(DataAccessField* field, const XString& text, ColumnGetter getter, int command);
    // A header name (when not null) joins the current header's field names; a custom key (when not null)
    // declares a custom field with the four texts, unless the key is already declared.
    void AddHeaderField(const char* headerName, const char* customKey, const char* customTitle,
                        const char* customType, const char* customFormat);
    // Destroys the columns and clears the query.
    void ClearColumns();
    // Writes the current query as the current table: one line per record that the filter keeps, through
    // the columns. A full export writes the table file through a temporary file that replaces the old one
    // only when complete; an update writes one section into the update file. Returns the records written.
    // A failure logs and throws XException naming the file and the query; the old table file then stays.
    int WriteTable(const RowFilter& filter, XString firstLine);

    // The export header file "<appShortName_>.QDE" in the export folder, replaced only when complete.
    void WriteHeaderFile();
    void WriteBanner(XFile& file);
    // The pragma lines of the export settings; a set m_crsKeyInSecKey logs and throws instead.
    void WritePragmas(XFile& file);
    // The pragma text, then an empty line; the description is only for the reader of the code.
    void WritePragmaLine(XFile& file, const char* description, const XString& pragma);
    // "#pragma update" with the time of writing, then every pragma line (the top of an update file).
    void WriteUpdatePragma(XFile& file);
    // Start, end (now) and difference of the export's times of day.
    void WriteTiming(XFile& file);

    const XVector<OrmelExpHeader>& Headers() const noexcept { return m_headers; }
    const OrmelExpCustomFieldList& CustomFields() const noexcept { return m_customFields; }

protected:
    // Nothing in this bridge sets the master file, master folder or security file; they are saved empty.
    XFileSpec m_masterFile;
    XFileSpec m_masterFolder;
    XFileSpec m_securityFile;
    XFileSpec m_globalFolder;
    XString m_overlapDays;

    // The local date and time; every time stamp of the export files reads it.
    virtual XDateTime Now() const;
    // The column's field name for the trace lines: the column's text, "**Blank FieldName**" without a field.
    virtual XString ColumnFieldName(const ExportColumn& column) const;

    bool m_updateMode = false;
    // Set while OpenTableToReadOnce opens its query.
    bool m_readOnce = false;
    XDateTime m_startTime;
    XDateTime m_endTime;
    // Pragma values and flags; nothing in this bridge sets the export source, school name, name format,
    // quotes, verify, show-info or the deprecated m_crsKeyInSecKey.
    XString m_exportSource;
    XString m_schoolName;
    XString m_nameFormat;
    XString m_dateFormat = "mm/dd/yyyy";
    XString m_timeFormat = "HH:NN:SS AA";
    XString m_dateTimeFormat = "mm/dd/yyyy HH:NN:SS AA";
    bool m_crsKeyInSecKey = false;
    bool m_verify = false;
    bool m_showInfo = false;
    bool m_gradesDontCreateSections = false;
    bool m_attendanceDoesntCreateDates = true;
    bool m_termsAreBins = false;
    XVersion m_minVersion;
    XString m_quotes;
    int m_maxExpectedTimeSlots = 0;
    int m_maxExpectedDays = 0;
    int m_maxExpectedPeriods = 0;
    int m_maxExpectedTerms = 0;
    int m_maxExpectedBins = 0;
    OrmelExpCustomFieldList m_customFields;
    XString m_tableFile;
    XString m_tableTitle;
    // Columns of the current table in file order; owned.
    ExportRecordList<ExportColumn> m_columns{5};
    // The column being written; getters read it. Dangles after ClearColumns.
    ExportColumn* m_currentColumn = nullptr;
    // One header per started table, in start order; owned.
    ExportRecordList<OrmelExpHeader> m_headers{5};
    OrmelExpHeader* m_currentHeader = nullptr;

    // The attendance cache and what the loader recorded in it this run.
    sqlite::Database m_attendanceDb;
    // The row statements on the cache, prepared once each and run again with new values, by their SQL. They
    // keep the connection open: CloseAttendanceDatabase finalizes them first.
    std::map<std::string, std::unique_ptr<sqlite::Query>> m_attendanceStatements;
    XString m_attendanceTable;
    bool m_extendAttendanceWindow = false;
    bool m_warnAttendanceHeaders = true;
    // Header names stored in the cache, sorted; owned.
    ExportRecordList<XString> m_timeFrameNames{1, CompareNames};
    ExportRecordList<XString> m_periodNames{1, CompareNames};
    // The number of conditions the last FilterAttendance appended.
    int m_attFilterCount = 0;
    // The export's marks (oldcode := newcode) wait in this transaction until the update file is in place.
    bool m_attendanceMarksPending = false;

    // Set when this run set a damaged cache aside: the loader then starts at the school start, so that the
    // update sends all attendance again.
    bool m_attendanceCacheRestarted = false;

    static int CompareNames(const XString* a, const XString* b);
    // Adds the name unless the list holds it.
    static void AddName(XVector<XString>& names, const XString& name);

private:
    // The prepared row statement of the SQL, prepared now when it is new. Throws as the prepare does.
    sqlite::Query& AttendanceStatement(const XString& sql);
    // Finalizes the row statements: before the connection closes, when a table is made or dropped, and after
    // a failure, so that the next row prepares its statement afresh.
    void ForgetAttendanceStatements() noexcept;
    // A free name for the update file: the time stamp, one second later while that name is taken.
    XFileSpec UpdateFileSpec() const;
    // Loads one row of the open query into the cache.
    void LoadAttendanceRow(bool& rangeSeen, XString& rangeHeader);
    // Why the just opened cache cannot serve: SQLite finds it corrupt or no database, or a cache table is no
    // table or lacks a column. Empty when it can serve, also when the check fails for another reason.
    XString AttendanceCacheDamage();
    // When the just opened cache is damaged: closes it, renames it and its journal files to a free dated name
    // ("Attendance damaged <time>.db"), logs that at level 3 and opens a new cache. Throws XException when a
    // rename fails.
    void SetAsideDamagedAttendanceCache(const XFileSpec& cache);

    // The value this run saves for one of the settings that the change check compares.
    XString CurrentValue(SchoolSetting setting);
};
