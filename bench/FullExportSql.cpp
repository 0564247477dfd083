// Turns the statements an export ran into an sqlite3 script that runs them again, each writing its rows as
// tab-separated text into a file of its own (ceiling A of the full-export bench), or into the list of the
// statements each ended by a NUL byte, which odbc_floor runs through ODBC (ceiling B).
// full_export_sql <export log file> <output folder>   (the script goes to standard output)
// full_export_sql --statements <export log file>      (the list goes to standard output)
// A statement is the level-9 line that follows each "Running Query" line of the log; it gets the same
// treatment as in the ADO layer for SQLite (table hints and owner prefixes removed).

#include "platform/ado/StandInSql.h"

#include <QByteArray>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// The message of a level-9 file line whose method is empty: "<title>:<time>: Proprietary   : <message>".
bool proprietaryMessage(const std::string& line, std::string& message)
{
    static const std::string kEncoded = "proprietary:";
    static const std::string kLevel = "Proprietary   : ";
    if (line.rfind(kEncoded, 0) != 0)
        return false;
    const QByteArray decoded = QByteArray::fromBase64(QByteArray::fromStdString(line.substr(kEncoded.size())));
    const std::string text = decoded.toStdString();
    const auto at = text.find(kLevel);
    if (at == std::string::npos)
        return false;
    message = text.substr(at + kLevel.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const bool list = argc == 3 && std::string(argv[1]) == "--statements";
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <export log file> <output folder>\n       %s --statements <export log file>\n",
                     argv[0], argv[0]);
        return 2;
    }
    const char* logPath = list ? argv[2] : argv[1];
    std::ifstream log(logPath, std::ios::binary);
    if (!log)
    {
        std::fprintf(stderr, "full_export_sql: cannot read %s\n", logPath);
        return 1;
    }
    std::vector<std::string> statements;
    std::string line;
    bool nextIsStatement = false;
    while (std::getline(log, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string message;
        if (nextIsStatement && proprietaryMessage(line, message))
            statements.push_back(platform::ado::removeSqlServerHints(message));
        nextIsStatement = line.find("ODBCDataAccess::RunQuery: Running Query") != std::string::npos;
    }
    if (statements.empty())
    {
        std::fprintf(stderr, "full_export_sql: no statements in %s (was it written at --log default?)\n", logPath);
        return 1;
    }
    if (!list)
        std::printf(".mode tabs\n.headers off\n");
    for (std::size_t i = 0; i < statements.size(); ++i)
    {
        std::string statement = statements[i];
        while (!statement.empty() && (statement.back() == ' ' || statement.back() == ';'))
            statement.pop_back();
        if (list)
            std::fwrite(statement.c_str(), 1, statement.size() + 1, stdout);
        else
            std::printf(".output %s/statement-%02zu.tsv\n%s;\n", argv[2], i + 1, statement.c_str());
    }
    if (!list)
        std::printf(".output stdout\n");
    return 0;
}
