#pragma once

#include "bridge/QDEWriter.h"
#include "bridge/StringPair.h"
#include "foundation/XDataBlock.h"
#include "foundation/XDate.h"
#include "foundation/XDateTime.h"
#include "foundation/XTime.h"

class XTextFile;

// strcmp order of the keys; the compare function of the relationship map and the school list.
int CompareByKey(const StringPair* a, const StringPair* b);

class DataAccessTable;
class XDate;

// The data-access layer of the task: table opening with its reconnect, the value formatters, the
// relationship categories and phone layouts, over the record operations that the database class supplies.
class DataAccessBase : public QDEWriter
{
public:
    DataAccessBase();
    ~DataAccessBase() override;

    // --- table opening, formatters, relationships and phones

    XString GetDataPath() override { return m_dataPath; }
    // Runs the current query up to m_openAttempts times, reconnecting after each failed run. False (with a
    // "failed, skipping" line) when it never ran; any exception becomes a logged XException naming the SQL.
    bool OpenTable(bool run) override;
    virtual bool IncludeStudent(const XString& studentKey);
    // The cached attendance export without a row filter.
    void WriteCachedAttendance() override;
    // The changed rows of the attendance cache into the update file: daily, then period.
    void ExportAttendanceFromCache(bool filterRows);
    void CreateStudentDailyAttendanceFromDB(bool filterRows);
    void CreateStudentPeriodAttendanceFromDB(bool filterRows);

    // The first and last calls of every extractor's table.
    void BeginTable(const XString& title, const XString& fileName, int safeInclude);
    // For a table file the caller writes itself: also opens file on a temporary name in the export folder.
    void BeginTableFile(XTextFile& file, const XString& title, const XString& fileName);
    void EndTable();
    // Puts the table file in place of an older one (a failure throws, the older file stays), then EndTable.
    void EndTableFile(XTextFile& file);
    XString GetTableTitle() const { return m_tableTitle; }

    // Record operations of the database class.
    virtual bool OpenQuery() = 0;
    // 0 on success, else a failure code (1629 connection lost, 12170 time-out); other failures throw.
    virtual int ExecuteQuery() = 0;
    virtual void Reconnect() = 0;
    virtual void CloseTable() = 0;
    // Runs after every table; the engine forgets its per-table fields here.
    virtual void ClearTableFields() {}
    virtual int GetRecordCount() = 0;
    virtual void OnRecordCount(int) {}

    // The relationship map: the 18 known words and their categories.
    virtual void InitRelationships();
    // "Family", "Health", "Emergency" or "Contact".
    virtual XString MapRelationship(XString text);
    // FormatPhone, logging its error text at level 7.
    XString FormatPhoneForExport(const XString& text) const;

    // Field getters of the database class. A null field reads as the empty value. The text getters write
    // into a caller's buffer so that a column getter allocates nothing per value; the returning forms wrap them.
    virtual void GetFieldString(DataAccessField* field, XString& out) = 0;
    // GetFieldString trimmed, TABs removed.
    virtual void GetFieldText(DataAccessField* field, XString& out) = 0;
    XString GetFieldString(DataAccessField* field);
    XString GetFieldText(DataAccessField* field);
    virtual XString GetFieldTextClean(DataAccessField* field) = 0;
    virtual XDataBlock GetFieldByteArray(DataAccessField* field) = 0;
    virtual XDate GetFieldDate(DataAccessField* field) = 0;
    virtual XDateTime GetFieldDateTime(DataAccessField* field) = 0;
    virtual XTime GetFieldTime(DataAccessField* field) = 0;
    virtual int GetFieldInt(DataAccessField* field) = 0;
    // Empty for a null field (no fallback to the current one); "0" becomes empty.
    virtual XString GetFieldIntNoZero(DataAccessField* field);
    virtual int GetFieldInt64(DataAccessField* field) = 0;
    virtual float GetFieldFloat(DataAccessField* field) = 0;
    virtual double GetFieldDouble(DataAccessField* field) = 0;
    virtual bool GetFieldBool(DataAccessField* field) = 0;
    virtual XString GetFieldOneZero(DataAccessField* field) = 0;
    virtual bool IsFieldNull(DataAccessField* field) = 0;

    // Value formatters: each writes the current column's value, as export text, into value (which the
    // writer hands in empty). Without a current column they write nothing, except the Yes/No words.
    virtual void GetString(XString& value);
    virtual void GetStringRaw(XString& value);
    virtual void GetStringUpper(XString& value);
    virtual void GetStringQuoted(XString& value);
    virtual void GetStringNoZero(XString& value);
    virtual void GetStringNoZeroAlt(XString& value);
    virtual void GetStringNoNA(XString& value);
    virtual void GetPhone(XString& value);
    virtual void GetStringOneLine(XString& value);
    virtual void GetStringClean(XString& value);
    virtual void GetCurrency(XString& value);
    virtual void GetDate(XString& value);
    virtual void GetDateNo1900(DataAccessField* field, XString& value);
    virtual void GetDateNo1900(XString& value);
    virtual void GetDateNoEmpty(DataAccessField* field, XString& value);
    virtual void GetDateNoEmpty(XString& value);
    virtual void GetDateNoZero(XString& value);
    virtual void GetTime(XString& value);
    virtual void GetDateTime(XString& value);
    virtual void GetDateTimeAsDate(XString& value);
    virtual void GetInt(XString& value);
    virtual void GetIntNoZero(XString& value);
    // The field's bool, or the current field's when field is null; false when there is neither.
    virtual bool GetBool(DataAccessField* field);
    virtual void GetYesNo(XString& value);
    virtual void GetNoYes(XString& value);
    virtual void GetNoYes(DataAccessField* field, XString& value);
    virtual void GetYesBlank(XString& value);
    virtual void GetYesBlank(DataAccessField* field, XString& value);
    virtual void GetOneZero(XString& value);
    virtual void GetYesNoAsOneZero(XString& value);
    virtual bool GetYesNoAsBool();
    virtual void GetDoubleAsInt(XString& value);
    virtual void GetFloat(XString& value);
    virtual void GetFloatRounded(DataAccessField* field, XString& value);
    virtual void GetFloatRounded(XString& value);
    virtual void GetFloatRoundedAlt(DataAccessField* field, XString& value);
    virtual void GetCategory(XString& value);
    virtual void GetGsString(XString& value);

    static XString BlankZero(const XString& text);
    // Every TAB, CR and LF becomes a blank; no trimming.
    static XString CleanString(const XString& text);
    static const char* YesNo(bool yes) { return yes ? "Yes" : "No"; }
    static const char* YesBlank(bool yes) { return yes ? "Yes" : ""; }
    static XString GsPrefix(const XString& text) { return "gs_" + text; }

    // A column getter that calls one of the formatters above on this task.
    ColumnGetter Getter(void (DataAccessBase::*formatter)(XString&));

protected:
    // The field of the column being written; null outside a table or for a column without a field.
    DataAccessField* CurrentField() const { return m_currentColumn ? m_currentColumn->m_field : nullptr; }

    int m_connectionTimeout = 15;
    int m_commandTimeout = 30;
    int m_openAttempts = 1;
    int m_studentsTotal = 0;
    int m_studentsFiltered = 0;
    // Relationship word (upper case) to category, sorted by CompareByKey; owns its pairs.
    XVector<StringPair> m_relationships;
    XString m_dataPath;
    XString m_user;
    // Kept in memory only; never logged.
    XString m_password;

public:
    // --- query model hooks
    // The database class supplies the model; the bodies here describe one without columns.

    // Adds a select column of the table after the existence check; null (or a throw when required) when the
    // table is null or the column is missing. The model owns the field.
    virtual DataAccessField* AddField(DataAccessTable* table, const XString& name, bool required);
    // Adds a select column without any check; the last argument is ignored.
    virtual DataAccessField* AddFieldUnchecked(DataAccessTable* table, const XString& name, int unused);
    // The database column (when table is not null) and its export column; a missing optional column adds
    // neither. Returns the field, null for a column without a table.
    DataAccessField* AddColumnField(DataAccessTable* table, const XString& name, ColumnGetter getter,
                                    bool required, int command);
    // AddColumnField, then the header name (and a custom field when customKey is given) once the column was
    // added, so a missing optional column leaves no trace in the export file.
    DataAccessField* AddOutputColumn(DataAccessTable* table, const XString& name, ColumnGetter getter,
                                     const char* headerName, bool required, const char* customKey,
                                     const char* customTitle, const char* customType, const char* customFormat,
                                     int command);

protected:
    XString ColumnFieldName(const ExportColumn& column) const override;

private:
    // The cached export of "DAILY_ATT" or "PERIOD_ATT".
    void ExportCachedKind(const char* table, bool filterRows);
};

// A phone number laid out by its count of digits, with any extension after " x". error receives a message
// when the number has no layout (the number then stays as it came), else it is emptied.
XString FormatPhone(const XString& text, XString& error);
// text without letters, blanks and the symbols !@#$%^&*()-+=|\{}[]~`.
XString RemoveLettersAndSymbols(const XString& text);
