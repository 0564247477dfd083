/*
 * Runs one logger per process, owned by a function-local pointer that getInstance fills on first
 * use. Each record goes through log to the console and then the file, each gated by the output
 * mask; logToOutput filters by level and formats for its output. setupLogFile names a dated file
 * from the injectable clock, opens it by descriptor through the platform helper, then prunes older
 * files of that name. The marker-file helpers share markerFolder's folder rule.
 */
#include "framework/LogManager.h"

#include "platform/SafeFile.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>

#include <algorithm>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace
{
const QString setupMethod = QStringLiteral("LogManager::setupLogFile");
const QString ruler = QString(73, u'-');
const QString copyrightNotice = QStringLiteral("Copyright (c) Veldmoor Software ");
const QString webAddress = QStringLiteral("www.veldmoor.com");

std::unique_ptr<LogManager>& processLogger()
{
    // Empty until the first getInstance and kept until the process ends; callers only borrow the
    // pointer.
    static std::unique_ptr<LogManager> logger;
    return logger;
}

// A file record stays one line whatever its message holds.
QString oneLine(QString text)
{
    // CR and LF each become a space, so a two-line message stays one record.
    return text.replace(u'\r', u' ').replace(u'\n', u' ');
}

// "hh:mm:ss" (24-hour) as QTime::toString gives it, without a locale lookup per log line; an invalid time
// gives the empty text.
QString clockText(const QTime& time)
{
    if (!time.isValid())
        return QString();
    const int parts[] = {time.hour(), time.minute(), time.second()};
    // Starts as eight colons and overwrites the digit slots 0-1, 3-4 and 6-7, leaving colons at 2
    // and 5; 9:05:07 gives "09:05:07". Every part of a valid time is below 60, so two digits
    // always fit.
    QString text(8, u':');
    for (int i = 0; i < 3; ++i)
    {
        text[i * 3] = QChar(u'0' + parts[i] / 10);
        text[i * 3 + 1] = QChar(u'0' + parts[i] % 10);
    }
    return text;
}

QString markerFolder(const QString& folder)
{
    // An empty folder falls back to a fixed Logs path under documentsFolder(); each helper
    // recreates the folder on every call.
    const QString dir =
        folder.isEmpty() ? documentsFolder() + QStringLiteral("/Veldmoor Software/Logs") : folder;
    QDir().mkpath(dir);
    return dir;
}
} // namespace

LogManager::LogManager(const QString& title, const QString& logName, const QString& logFolder,
                       OutputChannel& console)
    : m_title(title), m_logName(logName), m_console(&console),
      m_clock([] { return QDateTime::currentDateTime(); })
{
    // An empty logFolder leaves no folder set, so no file opens until setLogFolder gets one.
    setLogFolder(logFolder);
}

LogManager::~LogManager() = default;

LogManager* LogManager::getInstance(const QString& title, const QString& logName, const QString& logFolder,
                                    const QString& headerTitle, const QString& headerVersion,
                                    const QString& headerBuildDate)
{
    std::unique_ptr<LogManager>& logger = processLogger();
    // Only creation uses logFolder; a later call renames title and log name but never reopens, so
    // a new log name counts from the next set-up.
    if (!logger)
    {
        logger = std::make_unique<LogManager>(title, logName, logFolder);
    }
    else
    {
        if (!title.isEmpty())
            logger->m_title = title;
        if (!logName.isEmpty())
            logger->m_logName = logName;
    }
    // Runs on every call, the instance() overloads included: with no header title it still appends
    // a "Log File" block when a file is open, but writes no console line.
    logger->writeHeader(headerTitle, headerVersion, headerBuildDate);
    return logger.get();
}

LogManager* LogManager::instance()
{
    return getInstance({}, {}, {}, {}, {}, {});
}

LogManager* LogManager::instance(const QString& title)
{
    return getInstance(title, {}, {}, {}, {}, {});
}

LogManager* LogManager::instance(const QString& title, const QString& logName, const QString& logFolder)
{
    return getInstance(title, logName, logFolder, {}, {}, {});
}

QString LogManager::levelName(int logLevel)
{
    // Level 6 falls to the empty name like any unknown level; the padding to 13 characters keeps
    // the following columns aligned.
    switch (logLevel)
    {
    case -1:
        return QStringLiteral("None         ");
    case 0:
        return QStringLiteral("Emergency    ");
    case 1:
        return QStringLiteral("Alert        ");
    case 2:
        return QStringLiteral("Critical     ");
    case 3:
        return QStringLiteral("Error        ");
    case 4:
        return QStringLiteral("Warning      ");
    case 5:
        return QStringLiteral("Progress     ");
    case 7:
        return QStringLiteral("Informational");
    case 8:
        return QStringLiteral("Debug        ");
    case 9:
        return QStringLiteral("Proprietary  ");
    default:
        return QString();
    }
}

QString LogManager::fileLine(const QString& title, const QTime& time, int logLevel, const QString& message,
                             const QString& method)
{
    // For title "Sync", level 3, method "Run" and message "x" at 14:03:09 this gives
    // "Sync:14:03:09: Error", nine spaces, then "Run: x".
    const QString line = title + u':' + clockText(time) + QStringLiteral(": ") +
                         levelName(logLevel) + u' ' + method + QStringLiteral(": ") + message;
    // Level 9 is Base64 of the whole line's UTF-8, which holds no line breaks, so it needs no
    // oneLine pass.
    if (logLevel == 9)
        return QStringLiteral("proprietary:") + QString::fromLatin1(line.toUtf8().toBase64());
    return oneLine(line);
}

void LogManager::log(int logLevel, const QString& message, const QString& method)
{
    for (int output : {consoleOutput, fileOutput})
    {
        if (m_outputMask & output)
            logToOutput(logLevel, output, message, method);
    }
}

int LogManager::logToOutput(int logLevel, int output, const QString& message, const QString& method)
{
    // Compared as unsigned, so -1 is written nowhere.
    const auto level = static_cast<unsigned>(logLevel);
    if (output == consoleOutput)
    {
        // Levels 8 and 9 never reach the console; its line is tab-separated and ends in a bare LF,
        // while the file's lines end in CRLF.
        if (level <= 7)
        {
            const QString line = QStringLiteral("log\t") + levelName(logLevel) + u'\t' +
                                 clockText(m_clock().time()) + u'\t' +
                                 lineField(method) + u'\t' + lineField(message) + u'\n';
            m_console->write(toAnsi(line));
        }
        return 0;
    }
    if (output == fileOutput)
    {
        // With no open file the record is dropped silently.
        if (level <= 9 && logFileOnDisk())
            writeFileText(fileLine(m_title, m_clock().time(), logLevel, message, method) +
                          QStringLiteral("\r\n"));
        return 0;
    }
    return 1;
}

bool LogManager::logFileOnDisk() const
{
    // Only a set-up opens the file, and an open file is on disk: asking the file system again for every
    // line cost a lookup of the path per line. A file removed under the open handle takes the lines out
    // of sight just the same.
    return m_logFile.isOpen();
}

void LogManager::writeFileText(const QString& text)
{
    const std::string bytes = toAnsi(text);
    m_logFile.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // Flushing after each write keeps the file current if the process ends without closing it.
    m_logFile.flush();
}

void LogManager::setLogFolder(const QString& folder)
{
    if (folder.isEmpty())
        return;
    // Set-up runs even when mkpath fails; the open then fails and an Error line says so.
    m_logFolder = QDir(folder);
    QDir().mkpath(folder);
    setupLogFile();
}

bool LogManager::setLogName(const QString& name)
{
    if (name.isEmpty())
        return true;
    m_logName = name;
    return setupLogFile();
}

bool LogManager::setupLogFile()
{
    // The Debug line only reaches a file that an earlier set-up left open.
    if (!m_logFolder || m_logName.isEmpty())
    {
        log(8, QStringLiteral("Filename or path not set, cannot setup log file."), setupMethod);
        return false;
    }
    // Gives "<logName>-yyyy-MM-dd.log" from the clock's date, so the first set-up on a new day
    // starts a new file.
    const QString fileName =
        m_logName + u'-' + m_clock().date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
    const QString path = m_logFolder->filePath(fileName);

    // Closing first means a failed open leaves no file open and file lines are dropped, while
    // m_logPath still names the path tried.
    m_logFile.close();
    m_logPath = path;
    // Appends to the day's file or creates it, never through a symbolic link planted under its name.
    int fd = -1;
    bool opened = platform::openForAppend(nativePath(path), fd) == 0;
    // On success QFile owns and later closes the descriptor; if it refuses the descriptor, it is
    // closed here so it does not leak.
    if (opened && !m_logFile.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle))
    {
        ::close(fd);
        opened = false;
    }
    // Pruning runs whether or not the open succeeded.
    rotate(path);

    if (opened)
    {
        log(7, QStringLiteral("Log file ") + path + QStringLiteral(" setup."), setupMethod);
        return true;
    }
    log(3, QStringLiteral("Log file ") + path + QStringLiteral(" cannot be opened."), setupMethod);
    return false;
}

// Keeps the newest files of exactly this log name ("<name>-yyyy-MM-dd.log", letter case ignored); since the
// date sorts as text, name order is date order. The file in use is never deleted.
void LogManager::rotate(const QString& currentPath)
{
    // Escaping makes '.', '+' and other pattern characters in the name match only themselves.
    const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(m_logName) +
                                         QStringLiteral("-\\d{4}-\\d{2}-\\d{2}\\.log$"),
                                     QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (const QString& name : m_logFolder->entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
    {
        if (pattern.match(name).hasMatch())
            names.append(name);
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });

    const QString currentName = QFileInfo(currentPath).fileName();
    // With nine matches and keptLogFiles at 7, excess is 2: the two oldest go, except that the
    // file in use is skipped and the next oldest goes instead; a failed removal still counts.
    qsizetype excess = names.size() - keptLogFiles;
    for (const QString& name : names)
    {
        if (excess <= 0)
            break;
        if (name == currentName)
            continue;
        QFile::remove(m_logFolder->filePath(name));
        --excess;
    }
}

void LogManager::writeHeader(const QString& headerTitle, const QString& headerVersion,
                             const QString& headerBuildDate)
{
    // The block needs an open file; the console line below depends only on the header title.
    if (logFileOnDisk())
    {
        const QDateTime now = m_clock();
        QStringList lines{QString(),
                          ruler,
                          headerTitle.isEmpty() ? QStringLiteral("Log File")
                                                : headerTitle + QStringLiteral(" File"),
                          copyrightNotice + now.toString(QStringLiteral("yyyy")),
                          webAddress,
                          ruler,
                          QString()};
        if (!headerBuildDate.isEmpty())
            lines.append(QStringLiteral("Built on       : ") + headerBuildDate);
        lines.append(QStringLiteral("Generated on   : ") +
                     now.toString(QStringLiteral("MMM dd yyyy hh:mm:ss AP")));
        if (!headerVersion.isEmpty())
            lines.append(QStringLiteral("Version        : ") + headerVersion);
        lines.append(QStringLiteral("               : ") + QSysInfo::prettyProductName());
        lines.append(ruler);
        lines.append(QString());
        QString text;
        // Each line passes through oneLine and ends in CRLF, so a newline inside a given title or
        // version cannot break the layout.
        for (const QString& line : lines)
            text += oneLine(line) + QStringLiteral("\r\n");
        writeFileText(text);
    }
    if (!headerTitle.isEmpty())
        logToOutput(7, consoleOutput, headerTitle + QStringLiteral(" started."), QString());
}

QString documentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

std::string nativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString writeFailure(const QString& path, int error)
{
    return QStringLiteral("Could not write ") + path + QStringLiteral(": ") +
           QString::fromLocal8Bit(std::strerror(error));
}

bool writeMarkerFile(const QString& folder, const QString& fileName, const QString& text, QString* error)
{
    const QString path = QDir(markerFolder(folder)).filePath(fileName);
    // replaceFile returns 0 or an error number, which writeFailure turns into text.
    const int failure = platform::replaceFile(nativePath(path), toAnsi(text + QStringLiteral("\r\n")));
    if (failure != 0 && error)
        *error = writeFailure(path, failure);
    return failure == 0;
}

bool removeMarkerFile(const QString& folder, const QString& fileName)
{
    return QFile::remove(QDir(markerFolder(folder)).filePath(fileName));
}

bool markerFileSucceeded(const QString& folder, const QString& fileName)
{
    QFile file(QDir(markerFolder(folder)).filePath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A missing or unreadable file gives false; otherwise the bytes, read as Latin-1, need only
    // contain the word anywhere.
    return QString::fromLatin1(file.readAll()).contains(QStringLiteral("succeeded"), Qt::CaseInsensitive);
}
