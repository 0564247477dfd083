#pragma once

#include "framework/AppParam.h"
#include "framework/MessageSignals.h"
#include "framework/ParamMap.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <map>
#include <memory>
#include <vector>

class HostSchool;
class LogManager;

// The records of one parameter group, in registration order.
using ParamList = std::vector<std::unique_ptr<AppParam>>;

// The framework's application class: the bridge's identity, the parameter registry and values, and the
// command operations. Commands return 0 for success, 1 for failure (or the validate code).
class AppBase : public MessageSignals
{
public:
    AppBase();
    virtual ~AppBase();
    AppBase(const AppBase&) = delete;
    AppBase& operator=(const AppBase&) = delete;

    // Hook run last by finish().
    virtual void afterFinish() = 0;
    // Ends every command: writes the status files into the folder (none when it is empty), runs afterFinish
    // and returns the result unchanged.
    virtual int finish(int result, const QString& folder, const QString& message);
    virtual void writeStatusFiles(int failed, const QString& folder, const QString& message);
    // Registers the global parameters and publishes the identity values in the parameter values.
    virtual void setAppInfo();
    // Registers a parameter; the record, or null when its group does not exist.
    virtual AppParam* addParam(const QString& group, const QString& key, const QString& name,
                               const QString& type, const QString& help, const QString& defaultValue);
    virtual AppParam* setParam(const QString& group, const QString& key, const QString& name,
                               const QString& type, const QString& help, const QString& defaultValue) = 0;
    virtual int checkParams(const QStringList& keys);
    // 0 when the key has a value; otherwise queues a "missing" report and returns 1.
    virtual int checkParam(const QString& key);

    virtual int commandHelp();
    virtual int commandParams(QString& error);
    virtual int commandRun(ExtractMode mode) = 0;
    virtual int commandTest(const QString& group, QString& message);
    virtual int commandVersion();
    virtual int commandDefaults();
    virtual int testGroup(const QString& group, QString& message) = 0;
    virtual int returnList(const QString& key) = 0;
    virtual int returnBridgeList(const QString& key);
    virtual int returnDistrictList(const QString& key);
    virtual int returnSchoolList(const QString& key);
    virtual int returnYearList(const QString& key);
    virtual int validateHelp(int code);
    virtual int validateParams(int code, QString& error);
    virtual int validateTest(int code, const QString& group, QString& message);
    virtual int validateRun(int code);
    virtual int validateVersion(int code);
    virtual int validateDefaults(int code);
    virtual int validateCommand(int code);
    // The per-school hook of "defaults": the setting lines of one school element of the host's configuration.
    virtual void defaultsForSchool(const HostSchool& school);
    // An "error" line with the key "App Problem".
    virtual void reportAppProblem(const QString& message);
    // A sub-folder that the "defaults" search also enters below each host folder; empty keeps the folder.
    virtual QString configSubFolder();
    virtual void afterSchoolDefaults();
    // The framework's global parameters ("path" named "Output Folder") and their requirements; an
    // application class with parameters of its own replaces it.
    virtual void addGlobalParams();
    // The folder where the host keeps this bridge's configuration: the application-data folder, "Lumenor"
    // and the bridge's old short name.
    virtual QString AppDataPath();

    // The "params" answer for one parameter: its pick list or value lines, canned ones in validate mode.
    int returnParamInfo(const AppParam& record, QString& error);
    // Whether "validate" holds an integer (optional sign, surrounding blanks allowed), and which.
    bool validateMode(int* code);

    void addRequirement(const QString& name, const QStringList& alternative);
    void addRequirementDependency(const QString& name, const QString& dependency);
    // 0 when the requirement is met; otherwise reports the missing keys and a warning, and returns 1.
    int checkRequirements(const QString& name);

    // The value under the key; an absent key is inserted with the empty value.
    QString& value(const QString& key) { return m_values[key]; }
    const ParamMap& values() const { return m_values; }
    AppParam* findParam(const QString& key) const { return m_paramsByKey.value(key, nullptr); }
    // The record under the key, under the key plus "encode", or under the key without "encode".
    AppParam* findParamEncoded(const QString& key) const;
    // Null for a group that was never created.
    const ParamList* groupParams(const QString& group) const;
    const QStringList& switchKeys() const { return m_switchKeys; }
    const QStringList& valueKeys() const { return m_valueKeys; }
    bool switchFlag(const QString& key) const { return m_switchFlags.value(key, false); }

    // Sets the logger's outputs from the "log" option: "off", "consoleoff", "fileoff", "extract" (both
    // outputs, console off once the run starts); anything else keeps both.
    void setLogStyle(LogManager* logger, const QString& style);
    // The run's inputs at the top of its log file; password values never appear.
    void LogHeader(const QString& text);

    // Qt's message handler: Qt's own messages (above all the option parser's) become log lines and host lines
    // with the key "options".
    static void qMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& text);
    // Makes qMessageOutput the process's handler, reporting through this object's logger.
    void installMessageHandler();

protected:
    // Registration steps shared by addParam and its override, logged under the caller's method.
    AppParam* registerParam(const QString& method, const QString& group, const QString& key,
                            const QString& name, const QString& type, const QString& help,
                            const QString& defaultValue);
    void createGroup(const QString& group) { m_groups[group]; }
    // "params" needs "group" or "paramkey", "test" needs "group", "run" needs "path".
    void addGlobalRequirements();
    // "start_progress" with 0, then "end_progress".
    void emptyProgressBlock();
    // The host's configuration file for "defaults": found below the application-data folder, or empty with
    // the folder where the search gave up.
    QString findHostConfigFile(QString& failedFolder);
    // The canned answer that most validate codes share: 2 nothing, 3 "start_progress" alone, any other code
    // an empty progress block. Returns the code.
    int cannedProgress(int code);
    // The current local time, by the logger's clock when there is a logger.
    QDateTime now() const;

    QString m_appTitle;
    QString m_appType;
    QString m_appShortName;
    QString m_oldShortName;
    QString m_appVersion;
    QString m_appFrameworkVersion;
    QString m_minHostVersion;
    QString m_appAlias;
    QString m_appUserGuideFileName;
    QString m_appFinishedFile;
    QString m_appCopyright;
    QString m_appBuildDate;
    QString m_logStyle;
    LogManager* m_logger = nullptr;
    LogManager* m_loggerInstance = nullptr;
    QStringList m_switchKeys;
    QStringList m_valueKeys;
    ParamMap m_values;
    QMap<QString, bool> m_switchFlags;
    std::map<QString, ParamList> m_groups;
    QMap<QString, AppParam*> m_paramsByKey;
    QMap<QString, QList<QStringList>> m_requirements;
    QMap<QString, QStringList> m_requirementDependencies;
};
