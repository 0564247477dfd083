/*
 * Forwards each write call at once to whichever receiver is connected: log lines to the logger,
 * every other kind to the message writer, with no queue, so calls arrive in the order made. A null
 * receiver drops the message. Kinds that go through fullWriter reach the writer only under
 * Routing::All; the rest go out under either routing.
 */
#include "framework/MessageSignals.h"

#include "framework/LogManager.h"
#include "framework/OrmelMessageWriter.h"

void MessageSignals::connectWriter(OrmelMessageWriter* writer, Routing routing)
{
    // Replaces any earlier writer and routing; the pointer is held without ownership, so the
    // writer must outlive its use here, and nullptr disconnects.
    m_hostReceiver = writer;
    m_routing = routing;
}

void MessageSignals::writeLog(int logLevel, const QString& message, const QString& method) const
{
    // With no logger connected the line is dropped.
    if (!m_logReceiver)
        return;
    // Outputs lets log apply the mask to console and file; FileOnly checks the file bit itself,
    // because logToOutput ignores the mask, so such lines never reach the console and reach the
    // file only when the mask allows.
    if (m_logRouting == LogRouting::Outputs)
        m_logReceiver->log(logLevel, message, method);
    else if (m_logReceiver->outputMask() & LogManager::fileOutput)
        m_logReceiver->logToOutput(logLevel, LogManager::fileOutput, message, method);
}

void MessageSignals::writeVersion(const QString& alias, const QString& version, const QString& minversion,
                                  const QString& vname, const QString& guide) const
{
    // This and every other method that tests m_hostReceiver directly sends whatever the routing.
    if (m_hostReceiver)
        m_hostReceiver->outVersion(alias, version, minversion, vname, guide);
}

void MessageSignals::writeParams(const QString& paramkey, const QString& type, const QString& paramname,
                                 const QString& help, const QString& defaultValue) const
{
    if (m_hostReceiver)
        m_hostReceiver->outParams(paramkey, type, paramname, help, defaultValue);
}

void MessageSignals::writeHiddenParam(const QString& paramkey, const QString& paramvalue,
                                      const QString& defaultValue) const
{
    if (m_hostReceiver)
        m_hostReceiver->outHiddenParam(paramkey, paramvalue, defaultValue);
}

void MessageSignals::writeList(const QString& type, const QString& paramkey, const QString& displaykey,
                               const QString& displayname, const QString& defaultValue) const
{
    if (m_hostReceiver)
        m_hostReceiver->outList(type, paramkey, displaykey, displayname, defaultValue);
}

void MessageSignals::writeTree(const QString& paramkey, const QString& displaykey, const QString& parentkey,
                               const QString& displayname, const QString& defaultValue) const
{
    // Under Routing::Task fullWriter gives null, so tree lines are dropped there just as with no
    // writer connected.
    if (OrmelMessageWriter* writer = fullWriter())
        writer->outTree(paramkey, displaykey, parentkey, displayname, defaultValue);
}

void MessageSignals::writeHidden(const QString& paramkey, const QString& type, const QString& paramname,
                                 const QString& help, const QString& defaultValue) const
{
    // Hidden parameter lines need Routing::All, while writeHiddenParam's lines do not.
    if (OrmelMessageWriter* writer = fullWriter())
        writer->outHidden(paramkey, type, paramname, help, defaultValue);
}

void MessageSignals::writeFile(const QString& paramkey, const QString& extension,
                               const QString& defaultValue) const
{
    if (m_hostReceiver)
        m_hostReceiver->outFile(paramkey, extension, defaultValue);
}

void MessageSignals::writeNumber(const QString& paramkey, const QString& extension,
                                 const QString& defaultValue) const
{
    if (m_hostReceiver)
        m_hostReceiver->outNumber(paramkey, extension, defaultValue);
}

void MessageSignals::writeDate(const QString& paramkey, const QString& startdate, const QString& enddate,
                               const QString& defaultValue) const
{
    if (m_hostReceiver)
        m_hostReceiver->outDate(paramkey, startdate, enddate, defaultValue);
}

void MessageSignals::writeTest(const QString& success, const QString& group, const QString& message) const
{
    if (m_hostReceiver)
        m_hostReceiver->outTest(success, group, message);
}

void MessageSignals::writeStatus(const QString& success, const QString& date, const QString& message) const
{
    // Status and manage lines, like tree and hidden ones, need Routing::All.
    if (OrmelMessageWriter* writer = fullWriter())
        writer->outStatus(success, date, message);
}

void MessageSignals::writeManage(const QString& success, const QString& message) const
{
    if (OrmelMessageWriter* writer = fullWriter())
        writer->outManage(success, message);
}

void MessageSignals::writeProgress(const QString& progress_type, int progress_total) const
{
    // The default total of -1 is passed through unchanged; what it means is left to the writer.
    if (m_hostReceiver)
        m_hostReceiver->outProgress(progress_type, progress_total);
}

void MessageSignals::writeProgressIncrement(const QString& progress_message) const
{
    // An empty message is the default and is forwarded as it is.
    if (m_hostReceiver)
        m_hostReceiver->outProgress_increment(progress_message);
}

void MessageSignals::writeProgressWarning(const QString& progress_message) const
{
    if (m_hostReceiver)
        m_hostReceiver->outProgress_warning(progress_message);
}

void MessageSignals::writeSetting(const QString& setting_type, int setting_total) const
{
    if (m_hostReceiver)
        m_hostReceiver->outSetting(setting_type, setting_total);
}

void MessageSignals::writeSettingIncrement(const QString& setting_type, const QString& group,
                                           const QString& key, const QString& value) const
{
    // The four-field setting line goes out under either routing; only the form with a grouping is
    // limited to Routing::All.
    if (m_hostReceiver)
        m_hostReceiver->outSetting_increment(setting_type, group, key, value);
}

void MessageSignals::writeSettingIncrementGrouping(const QString& setting_type, const QString& group,
                                                   const QString& key, const QString& value,
                                                   const QString& grouping) const
{
    // Same writer method with a fifth grouping field; dropped under Routing::Task.
    if (OrmelMessageWriter* writer = fullWriter())
        writer->outSetting_increment(setting_type, group, key, value, grouping);
}

void MessageSignals::writeWarning(const QString& key, const QString& message) const
{
    if (m_hostReceiver)
        m_hostReceiver->outWarning(key, message);
}

void MessageSignals::writeMissing(const QString& paramkey, const QString& message) const
{
    if (m_hostReceiver)
        m_hostReceiver->outMissing(paramkey, message);
}

void MessageSignals::writeError(const QString& key, const QString& message) const
{
    if (m_hostReceiver)
        m_hostReceiver->outError(key, message);
}

void MessageSignals::clearMessages() const
{
    // Clearing goes to the writer under either routing.
    if (m_hostReceiver)
        m_hostReceiver->clearMessages();
}
