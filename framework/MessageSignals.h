#pragma once

#include <QString>

class LogManager;
class OrmelMessageWriter;

// The family of outgoing messages that the application object and the task share: log lines go to the logger,
// host lines to the message writer, each delivered at once in the order sent. An unconnected receiver drops
// its messages.
class MessageSignals
{
public:
    // The application object routes every kind; the task's tree, hidden, status, manage and grouped setting
    // lines reach nobody.
    enum class Routing
    {
        All,
        Task,
    };

    // Where the logger writes the log lines: to the outputs its mask selects, or to its file alone.
    enum class LogRouting
    {
        Outputs,
        FileOnly,
    };

    void connectLog(LogManager* logger, LogRouting routing = LogRouting::Outputs)
    {
        m_logReceiver = logger;
        m_logRouting = routing;
    }
    void connectWriter(OrmelMessageWriter* writer, Routing routing);

    LogManager* logReceiver() const { return m_logReceiver; }

    void writeLog(int logLevel, const QString& message, const QString& method) const;
    void writeVersion(const QString& alias, const QString& version, const QString& minversion,
                      const QString& vname, const QString& guide) const;
    void writeParams(const QString& paramkey, const QString& type, const QString& paramname,
                     const QString& help, const QString& defaultValue) const;
    void writeHiddenParam(const QString& paramkey, const QString& paramvalue,
                          const QString& defaultValue) const;
    void writeList(const QString& type, const QString& paramkey, const QString& displaykey,
                   const QString& displayname, const QString& defaultValue) const;
    void writeTree(const QString& paramkey, const QString& displaykey, const QString& parentkey,
                   const QString& displayname, const QString& defaultValue) const;
    void writeHidden(const QString& paramkey, const QString& type, const QString& paramname,
                     const QString& help, const QString& defaultValue) const;
    void writeFile(const QString& paramkey, const QString& extension, const QString& defaultValue) const;
    void writeNumber(const QString& paramkey, const QString& extension, const QString& defaultValue) const;
    void writeDate(const QString& paramkey, const QString& startdate, const QString& enddate,
                   const QString& defaultValue) const;
    void writeTest(const QString& success, const QString& group, const QString& message) const;
    void writeStatus(const QString& success, const QString& date, const QString& message) const;
    void writeManage(const QString& success, const QString& message) const;
    void writeProgress(const QString& progress_type, int progress_total = -1) const;
    void writeProgressIncrement(const QString& progress_message = QString()) const;
    void writeProgressWarning(const QString& progress_message = QString()) const;
    void writeSetting(const QString& setting_type, int setting_total = -1) const;
    void writeSettingIncrement(const QString& setting_type, const QString& group, const QString& key,
                               const QString& value) const;
    void writeSettingIncrementGrouping(const QString& setting_type, const QString& group, const QString& key,
                                       const QString& value, const QString& grouping) const;
    void writeWarning(const QString& key, const QString& message) const;
    void writeMissing(const QString& paramkey, const QString& message) const;
    void writeError(const QString& key, const QString& message) const;
    void clearMessages() const;

private:
    // The writer for kinds that only the application object routes.
    OrmelMessageWriter* fullWriter() const { return m_routing == Routing::All ? m_hostReceiver : nullptr; }

    LogManager* m_logReceiver = nullptr;
    LogRouting m_logRouting = LogRouting::Outputs;
    OrmelMessageWriter* m_hostReceiver = nullptr;
    Routing m_routing = Routing::All;
};
