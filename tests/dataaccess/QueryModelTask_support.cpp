#include "QueryModelTask_support.h"

#include "fixtures/OdbcTestConfiguration.h"

#include <QByteArray>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace
{

int LevelOf(const std::string& name)
{
    for (int level = -1; level <= 9; ++level)
    {
        if (!LogManager::levelName(level).isEmpty() && LogManager::levelName(level).toStdString() == name)
            return level;
    }
    return 6;
}

// "<title>:hh:mm:ss: <level name> <method>: <message>" as "<level>|<method>|<message>".
std::string Decode(const std::string& line)
{
    const std::size_t afterTime = line.find(": ");
    if (afterTime == std::string::npos)
        return line;
    const std::string rest = line.substr(afterTime + 2);
    const std::string levelName = rest.substr(0, 13);
    const std::string afterLevel = rest.size() > 14 ? rest.substr(14) : std::string();
    const std::size_t colon = afterLevel.find(": ");
    if (colon == std::string::npos)
        return line;
    return std::to_string(LevelOf(levelName)) + "|" + afterLevel.substr(0, colon) + "|" +
           afterLevel.substr(colon + 2);
}

} // namespace

QueryModelTask::QueryModelTask(int kind, int options)
    : ODBCDataAccess(options, kind), m_logger(QStringLiteral("Test"), QStringLiteral("querymodel"), QString::fromStdString(m_folder.Path()),
               m_console)
{
    m_logger.setClock([] { return QDateTime(QDate(2014, 10, 5), QTime(12, 0)); });
    connectLog(&m_logger);
}

QueryModelTask::~QueryModelTask()
{
    // The base destructors log after this object's logger is gone.
    connectLog(nullptr);
}

void QueryModelTask::ConnectTo(const std::string& dsn)
{
    Connect(fixtures::OdbcTestConfiguration::adoConnectionString(dsn).c_str());
}

std::vector<std::string> QueryModelTask::LogLines() const
{
    std::vector<std::string> lines;
    std::ifstream file(m_logger.logFilePath().toStdString(), std::ios::binary);
    std::string line;
    while (std::getline(file, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("proprietary:", 0) == 0)
            line = QByteArray::fromBase64(QByteArray::fromStdString(line.substr(12))).toStdString();
        if (line.rfind("Test:", 0) == 0)
            lines.push_back(Decode(line));
    }
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(m_skippedLines, lines.size())));
    return lines;
}

std::vector<std::string> QueryModelTask::LogLines(int level) const
{
    std::vector<std::string> selected;
    const std::string prefix = std::to_string(level) + "|";
    for (const std::string& line : LogLines())
    {
        if (line.rfind(prefix, 0) == 0)
            selected.push_back(line);
    }
    return selected;
}

void QueryModelTask::ClearLog()
{
    m_skippedLines = 0;
    m_skippedLines = LogLines().size();
}

std::vector<std::string> HeaderNames(const QueryModelTask& task)
{
    std::vector<std::string> names;
    if (task.m_currentHeader)
    {
        for (const OrmelExpHeaderField* field : task.m_currentHeader->GetFields())
            names.emplace_back(field->GetName().CStr());
    }
    return names;
}
