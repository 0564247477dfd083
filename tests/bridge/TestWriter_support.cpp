/*
 * Wires the test writer so its logger, on a clock fixed at 12:00:00, and its host writer share the
 * captured buffers, and detaches both before the base destructors log; helpers build the expected
 * log line and a date.
 */
#include "bridge/TestWriter_support.h"

TestWriter::TestWriter()
    : m_writer(m_out, m_err), m_logger(QStringLiteral("Test"), QString(), QString(), m_out)
{
    // The fixed clock is what lets LogLine hard-code 12:00:00.
    m_logger.setClock([] { return QDateTime(QDate(2014, 10, 5), QTime(12, 0)); });
    connectLog(&m_logger);
    connectWriter(&m_writer, Routing::Task);
}

TestWriter::~TestWriter()
{
    // The base destructors log: their lines must not reach this object's logger and output, which go first.
    if (logReceiver() == &m_logger)
        connectLog(nullptr);
    connectWriter(nullptr, Routing::Task);
}

bool TestWriter::Extract(ParamMap params, ExtractMode mode)
{
    return extract ? extract(*this, params, mode) : true;
}

void TestWriter::SetEngineCounts()
{
    m_setupTotal = 0;
    m_lutTotal = 3;
    m_importTotal = 38;
    m_periodAttTotal = 1;
    m_dailyAttTotal = 1;
}

std::string LogLine(const std::string& levelName, const std::string& method, const std::string& message)
{
    QString padded = QString::fromStdString(levelName);
    // Padding to 13 gives "Error" eight trailing spaces; an empty level stays empty.
    if (!padded.isEmpty())
        padded = padded.leftJustified(13);
    return "log\t" + padded.toStdString() + "\t12:00:00\t" + method + "\t" + message + "\n";
}

XDate Ymd(int year, int month, int day)
{
    XDate date;
    date.SetYMD(year, month, day);
    return date;
}
