#pragma once

#include "framework/AppBase.h"
#include "framework/AppTaskBase.h"
#include "platform/SafeFile.h"

#include <functional>
#include <memory>

// The application class that runs one command: it creates the task object, registers the global parameters
// and turns the command line into parameter values, a dispatched command and the process exit code.
class OrmelConfig : public AppBase
{
public:
    using TaskFactory = std::function<std::unique_ptr<AppTaskBase>()>;

    // The factory supplies the task object; without one the task is a plain AppTaskBase.
    explicit OrmelConfig(const TaskFactory& createTask = {});
    ~OrmelConfig() override;

    // The whole life of one command; returns the process exit code.
    int processCommandLine(int argc, const char* const* argv);

    void afterFinish() override;
    AppParam* addParam(const QString& group, const QString& key, const QString& name, const QString& type,
                       const QString& help, const QString& defaultValue) override;
    AppParam* setParam(const QString& group, const QString& key, const QString& name, const QString& type,
                       const QString& help, const QString& defaultValue) override;
    int commandRun(ExtractMode mode) override;
    int returnList(const QString& key) override;
    int validateRun(int code) override;
    void addGlobalParams() override;

    AppTaskBase* task() const { return m_task.get(); }

    // The usage text of "help" for the program name.
    QString usageText(const QString& appName) const;
    // The arguments as the log shows them: the value of every password option is masked.
    QStringList argumentsForLog(const QStringList& arguments) const;

protected:
    std::unique_ptr<AppTaskBase> m_task;

private:
    platform::FolderLock m_folderLock;

private:
    // Locks the export folder for the rest of the process. False (with an error line) only when another
    // run holds it; a folder that cannot be made or locked is left to the run's own file errors.
    bool lockExportFolder(const QString& exportFolder);
    void prepareRun(LogManager* logger, const QString& exportFolder);
    // Copies the run's log file into the export folder, replacing an older copy.
    void copyLogFile(const QString& logPath, const QString& exportFolder);
};
