#pragma once

#include "framework/OutputChannel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>

#include <functional>
#include <optional>
#include <string>

// Log levels: -1 None, 0 Emergency, 1 Alert, 2 Critical, 3 Error, 4 Warning, 5 Progress, 6 progress warning,
// 7 Informational, 8 Debug, 9 Proprietary.
using LogLevel = int;

// The process-wide logger: console lines on standard output (levels 0 to 7) and lines in one dated log file
// (levels 0 to 9), which it names, opens for appending and rotates. It never throws.
class LogManager
{
public:
    static constexpr int consoleOutput = 1;
    static constexpr int fileOutput = 2;
    // Files of one log name that rotation keeps, the one in use included.
    static constexpr int keptLogFiles = 7;

    LogManager(const QString& title, const QString& logName, const QString& logFolder,
               OutputChannel& console = standardOutput());
    ~LogManager();
    LogManager(const LogManager&) = delete;
    LogManager& operator=(const LogManager&) = delete;

    // The process logger. The first call creates it; a later call replaces the title and the log name when
    // they are given (the folder counts only at creation). Every call ends with writeHeader, so each one
    // appends a header block to a log file that exists.
    static LogManager* getInstance(const QString& title, const QString& logName, const QString& logFolder,
                                   const QString& headerTitle, const QString& headerVersion,
                                   const QString& headerBuildDate);
    static LogManager* instance();
    static LogManager* instance(const QString& title);
    static LogManager* instance(const QString& title, const QString& logName, const QString& logFolder);

    // Writes to every output that the mask selects.
    void log(int logLevel, const QString& message, const QString& method);
    // Writes one line to one output whatever the mask; 0 for the console and file outputs, 1 for any other.
    int logToOutput(int logLevel, int output, const QString& message, const QString& method);

    void setOutputMask(int mask) { m_outputMask = mask; }
    int outputMask() const { return m_outputMask; }
    // Creates the folder with its parents and sets up the log file; an empty folder does nothing.
    void setLogFolder(const QString& folder);
    // An empty name returns true and changes nothing.
    bool setLogName(const QString& name);
    bool setupLogFile();
    void writeHeader(const QString& headerTitle, const QString& headerVersion,
                     const QString& headerBuildDate);

    QString title() const { return m_title; }
    QString logName() const { return m_logName; }
    QString logFolder() const { return m_logFolder ? m_logFolder->path() : QString(); }
    // The log file's path, empty before a set-up.
    QString logFilePath() const { return m_logPath; }

    // The clock that dates lines, file names and headers (local time).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    QDateTime now() const { return m_clock(); }
    void setConsole(OutputChannel* console) { m_console = console ? console : &standardOutput(); }

    // The level's name padded to 13 characters; level 6 and unknown levels have the empty name.
    static QString levelName(int logLevel);
    // The file line of a record: "<title>:hh:mm:ss: <name> <method>: <message>", level 9 in Base64.
    static QString fileLine(const QString& title, const QTime& time, int logLevel, const QString& message,
                            const QString& method);

private:
    bool logFileOnDisk() const;
    void writeFileText(const QString& text);
    void rotate(const QString& currentPath);

    int m_outputMask = -1;
    QString m_title;
    QString m_logName;
    std::optional<QDir> m_logFolder;
    QFile m_logFile;
    QString m_logPath; // the file opened by descriptor keeps no name of its own
    OutputChannel* m_console;
    std::function<QDateTime()> m_clock;
};

// The marker-file helpers: the folder is the given one, or the user's documents folder plus
// "Veldmoor Software/Logs" when it is empty; it is created with its parents.
// The text goes through a temporary file that replaces the old file (a link too, never followed) only when
// complete; on failure the old file stays, and error (when given) receives the file's path and the reason.
bool writeMarkerFile(const QString& folder, const QString& fileName, const QString& text,
                     QString* error = nullptr);
bool removeMarkerFile(const QString& folder, const QString& fileName);
// Whether the file contains "Succeeded" in any mix of case.
bool markerFileSucceeded(const QString& folder, const QString& fileName);

// The user's documents folder (the home folder when the system names none).
QString documentsFolder();

// The native form of a path for the system's calls.
std::string nativePath(const QString& path);
// "Could not write " + path + ": " + the system's text for the error number.
QString writeFailure(const QString& path, int error);
