#pragma once

#include "bridge/SchoolConfigElement.h"
#include "foundation/XDate.h"
#include "foundation/XDateTime.h"
#include "foundation/XFileSpec.h"
#include "foundation/XString.h"
#include "framework/AppTaskBase.h"

#include <QString>

class XTextFile;

// Text between the framework's QString and the bridge's 8-bit text, in the system code page (1252).
XString ToXString(const QString& text);
QString ToQString(const XString& text);

// The task class of the bridge: it prepares the export folder, announces the progress total and runs the
// extraction inside a catch-all, and it gives every class below it the logging call that doubles as the
// host's progress channel. One object runs one Execute per process.
class BridgeTaskBase : public AppTaskBase
{
public:
    BridgeTaskBase();
    ~BridgeTaskBase() override;

    // The run: prepares the export folder, reads the last update date, sends "start_progress" and calls
    // Extract. Never throws; false when the folder could not be made or the extraction failed.
    bool Execute(ParamMap params, ExtractMode mode) override;
    int GetProgressSize(int mode) override;
    // Nothing in this bridge loads a list this way: logs "Not set up yet." and returns false.
    bool LoadList(const QString& listType, const QString& key, ParamMap params, QStringList& items) override;

    // Level 5 also sends an "inc_progress" line and level 6 a "warn_progress" line, before the log line.
    void PutLog(int level, const XString& message, const XString& method) const;
    // PutLog, then throws XException(message, 0).
    [[noreturn]] void PutLogAndThrow(int level, const XString& message, const XString& method) const;
    // One "inc_progress" line with the text, and the text logged at level 7.
    void PutJobText(const XString& text) const;

    // Creates the folder with its parents and makes it the export folder; on failure reports a "file"
    // error to the host and keeps the previous export folder.
    bool SetQDEFolder(const QString& folder);
    // The progress total of a run in the mode: the set-up and lookup steps, the full export's steps, and one
    // step per six-day attendance window since the last update date in the folder, per attendance kind.
    int CalculateProgressSize(int mode, int setupCount, int lutCount, int importCount, int dailyCount,
                              int periodCount, XFileSpec folder);

    const XFileSpec& QDEFolder() const { return m_qdeFolder; }
    const XDate& UpdateDate() const { return m_updateDate; }
    const XDateTime& UpdateDateTime() const { return m_updateDateTime; }
    int ProgressTotal() const { return m_progressTotal; }

protected:
    // Today's local date: where the attendance windows of the progress total end.
    virtual XDate Today() const;
    // The run's value of a parameter; empty outside Execute or when the key is absent.
    XString ParamValue(const QString& key) const;

    int m_setupTotal = 0;
    int m_lutTotal = 0;
    int m_importTotal = 0;
    int m_periodAttTotal = 0;
    int m_dailyAttTotal = 0;
    int m_progressTotal = 0;
    // The parameter values of the running Execute; null outside it.
    const ParamMap* m_params = nullptr;
    XFileSpec m_qdeFolder;
    // The open update file; not owned.
    XTextFile* m_updateFile = nullptr;
    XDate m_inactiveDate;
    XDate m_updateDate;
    XDateTime m_updateDateTime;
    // The state-file settings, sorted by name; owns its elements.
    SchoolConfigList m_configElements;
    XString m_creator;
    XString m_schoolNumber;
    // Nothing in this bridge sets the district; it stays empty.
    XString m_district;
    XString m_schoolYear;
    XDateTime m_exportTime;
};

// One step of the attendance date windows from the cursor: six days each, consecutive windows sharing their
// boundary day, the last one ending today (or at the school end, when that is earlier; an empty school end
// does not limit it). With neither a school start nor a cursor there is one window without a start. True for
// the last window; extendLastDay moves its end one day later.
bool NextDateWindow(XDate& cursor, XDate& windowStart, XDate& windowEnd, const XDate& schoolStart,
                    const XDate& schoolEnd, bool extendLastDay);
// The same with a given today.
bool NextDateWindow(XDate& cursor, XDate& windowStart, XDate& windowEnd, const XDate& schoolStart,
                    const XDate& schoolEnd, bool extendLastDay, const XDate& today);

// second when first is empty, first when second is empty, else first + separator + second.
XString JoinWithSeparator(const XString& first, const XString& second, const XString& separator);
