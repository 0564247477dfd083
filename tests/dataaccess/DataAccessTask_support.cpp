/*
 * Gives the database class a test form whose log and console writer feed in-memory buffers and a
 * log file with a fixed clock, and builds the shared source databases the tests connect to.
 * ClearOutput empties the buffers and notes the log file's current size. Log then reads only the
 * lines written after that point, decoding base64 lines and splitting each into level, method and
 * message. Messages filters those entries by level. The values database and the source database
 * are each made lazily, once per process, by static locals or the shared ODBC configuration.
 */
#include "DataAccessTask_support.h"

#include "OdbcTestConfiguration.h"

#include <QByteArray>

#include <sstream>

DataAccessTask::DataAccessTask(int options, int databaseType)
    : ODBCDataAccess(options, databaseType), m_writer(m_out, m_err),
      m_logger(QStringLiteral("Test"), QStringLiteral("dataaccess"), QString(), m_out)
{
    // Every log line carries 12:00:00, which the prefix in Log and the time column in ConsoleLine
    // depend on.
    m_logger.setClock([] { return QDateTime(QDate(2014, 10, 5), QTime(12, 0)); });
    m_logger.setLogFolder(QString::fromStdString(m_logFolder.Path()));
    connectLog(&m_logger);
    connectWriter(&m_writer, Routing::Task);
    // The construction's own log lines are excluded from what the tests read.
    ClearOutput();
}

DataAccessTask::~DataAccessTask()
{
    // The base destructors log; the logger and writer go first.
    connectLog(nullptr);
    connectWriter(nullptr, Routing::Task);
}

void DataAccessTask::ClearOutput()
{
    m_out.clear();
    m_err.clear();
    const std::string path = m_logger.logFilePath().toStdString();
    // The file size becomes the start offset for Log, or 0 while no file exists yet.
    m_logStart = RawExists(path) ? ReadRawFile(path).size() : 0;
}

std::vector<LogEntry> DataAccessTask::Log() const
{
    const std::string path = m_logger.logFilePath().toStdString();
    const std::string content = RawExists(path) ? ReadRawFile(path).substr(m_logStart) : std::string();
    std::vector<LogEntry> entries;
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line))
    {
        // Strips the CR so CR LF lines compare like plain ones.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Drops the 12 characters of "proprietary:" and base64-decodes the rest; the decoded line
        // is then parsed like any other.
        if (line.rfind("proprietary:", 0) == 0)
            line = QByteArray::fromBase64(QByteArray::fromStdString(line.substr(12))).toStdString();
        const std::string prefix = "Test:12:00:00: ";
        if (line.rfind(prefix, 0) != 0)
            continue; // the header block
        // The level name fills 13 characters after the prefix and is followed by a one-character
        // separator, which is why the rest starts at prefix plus 14.
        const std::string levelName = QString::fromStdString(line.substr(prefix.size(), 13)).trimmed().toStdString();
        int level = -1;
        // A name that matches no level from 0 to 9 leaves -1.
        for (int candidate = 0; candidate <= 9; ++candidate)
            if (LogManager::levelName(candidate).trimmed().toStdString() == levelName && !levelName.empty())
                level = candidate;
        const std::string rest = line.substr(prefix.size() + 14);
        // The method is the text before the first ": ", and the message is the text after it.
        const std::size_t colon = rest.find(": ");
        entries.push_back({level, rest.substr(0, colon), rest.substr(colon + 2)});
    }
    return entries;
}

// -1 keeps the messages of every level.
std::vector<std::string> DataAccessTask::Messages(int level) const
{
    std::vector<std::string> messages;
    for (const LogEntry& entry : Log())
        if (level == -1 || entry.level == level)
            messages.push_back(entry.message);
    return messages;
}

XString SourceConnectionString()
{
    fixtures::OdbcTestConfiguration& odbc = fixtures::OdbcTestConfiguration::instance();
    odbc.sourceDatabase();
    return XString(fixtures::OdbcTestConfiguration::adoConnectionString(fixtures::OdbcTestConfiguration::kSourceDsn));
}

std::string ConsoleLine(const std::string& levelName, const std::string& method, const std::string& message)
{
    // For example, ConsoleLine("Progress", "", "Export complete.") gives "log\tProgress
    // \t12:00:00\t\tExport complete.\n", with the name padded by five spaces to 13.
    return "log\t" + QString::fromStdString(levelName).leftJustified(13).toStdString() + "\t12:00:00\t" + method +
           "\t" + message + "\n";
}

const std::string& ValuesDatabase()
{
    // Built once per process. The script sets edge values in records 1 and 3, sets CARPERMISSION
    // to 1 and 0 for them, and creates an empty FORMATCASES table for the formatter tests to fill.
    static const std::string path = [] {
        fixtures::OdbcTestConfiguration& odbc = fixtures::OdbcTestConfiguration::instance();
        std::string database = odbc.generateDataSource("TarvexValues", {8, 3});
        fixtures::runSql(database,
                         "UPDATE EA7RECORDS SET HEIGHT = 3.14159, WEIGHT = 100.0, BIRTHDATE = '1900-01-01 00:00:00', "
                         "NICKNAME = '  Jo' || char(9) || 'e  ', PHOTO = randomblob(5003) WHERE EA7RECORDSID = 1;"
                         "UPDATE EA7RECORDS SET HEIGHT = -12.50, WEIGHT = 0.5, BIRTHDATE = '1899-12-30 00:00:00', "
                         "MIDDLENAME = 'Ann' || char(13, 10) || 'Marie', PHOTO = NULL WHERE EA7RECORDSID = 3;"
                         "UPDATE EA7STUDENTS SET CARPERMISSION = 1 WHERE EA7RECORDSID = 1;"
                         "UPDATE EA7STUDENTS SET CARPERMISSION = 0 WHERE EA7RECORDSID = 3;"
                         "CREATE TABLE FORMATCASES (ID INTEGER PRIMARY KEY, TEXTVALUE VARCHAR(60) COLLATE NOCASE, "
                         "NUMBERVALUE FLOAT, DATEVALUE DATETIME, FLAG BIT);");
        return database;
    }();
    return path;
}

XString ValuesConnectionString()
{
    // Ensures the database exists before its connection string is handed out.
    ValuesDatabase();
    return XString(fixtures::OdbcTestConfiguration::adoConnectionString("TarvexValues"));
}
