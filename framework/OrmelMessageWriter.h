#pragma once

#include "framework/OutputChannel.h"

#include <QString>
#include <QStringList>

// Writes the TAB-separated lines that the host reads on standard output and standard error. "missing" reports
// are held back and printed only when a warning or an error follows, so that a requirement met by a later
// alternative leaves no trace. A TAB, CR or LF inside a field becomes a blank.
class OrmelMessageWriter
{
public:
    // Writes to the given channels; the process writer uses standard output and standard error.
    OrmelMessageWriter(OutputChannel& out, OutputChannel& err);

    // The process-wide writer, created on the first call; it lives until the process ends.
    static OrmelMessageWriter* instance();

    // Redirects the output (tests and callers that capture the host lines); null restores the standard
    // streams.
    void setChannels(OutputChannel* out, OutputChannel* err);

    void outVersion(const QString& alias, const QString& version, const QString& minversion,
                    const QString& vname, const QString& guide);
    void outParams(const QString& paramkey, const QString& type, const QString& paramname,
                   const QString& help, const QString& defaultValue);
    void outHiddenParam(const QString& paramkey, const QString& paramvalue, const QString& defaultValue);
    void outList(const QString& type, const QString& paramvalue, const QString& displaykey,
                 const QString& displayname, const QString& defaultValue);
    void outTree(const QString& paramvalue, const QString& displaykey, const QString& parentkey,
                 const QString& displayname, const QString& defaultValue);
    void outHidden(const QString& paramkey, const QString& type, const QString& paramname,
                   const QString& help, const QString& defaultValue);
    void outFile(const QString& paramkey, const QString& extension, const QString& defaultValue);
    void outNumber(const QString& paramkey, const QString& extension, const QString& defaultValue);
    void outDate(const QString& paramkey, const QString& startdate, const QString& enddate,
                 const QString& defaultValue);
    void outTest(const QString& success, const QString& group, const QString& message);
    void outStatus(const QString& success, const QString& date, const QString& message);
    void outManage(const QString& success, const QString& message);
    // The kind alone when the total is -1.
    void outProgress(const QString& progress_type, int progress_total);
    void outProgress_increment(const QString& progress_message);
    // An empty message gives "inc_progress" alone.
    void outProgress_warning(const QString& progress_message);
    void outSetting(const QString& setting_type, int setting_total);
    void outSetting_increment(const QString& setting_type, const QString& group, const QString& key,
                              const QString& value);
    void outSetting_increment(const QString& setting_type, const QString& group, const QString& key,
                              const QString& value, const QString& grouping);
    // Flushes the held-back missing lines to standard error, then writes the warning on standard output.
    void outWarning(const QString& key, const QString& message);
    // Holds the line back; an equal line already held is not added again.
    void outMissing(const QString& paramkey, const QString& message);
    // Flushes the held-back missing lines, then writes the error; both on standard error.
    void outError(const QString& key, const QString& message);
    // Drops the held-back lines without printing them.
    void clearMessages();

    // Plain text on standard error, as it is (the usage text).
    void outText(const QString& text);

    const QStringList& pending() const { return m_pending; }

private:
    void writeLine(OutputChannel& channel, const QStringList& fields);
    void flushPending();

    OutputChannel* m_out;
    OutputChannel* m_err;
    QStringList m_pending;
};
