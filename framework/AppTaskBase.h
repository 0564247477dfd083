#pragma once

#include "framework/MessageSignals.h"
#include "framework/ParamMap.h"

#include <QStringList>

#include <memory>

class LogManager;

// The root of the task hierarchy: the object that does a command's real work. It reports to the logger and
// the host through the shared message family, connected by the application object.
class AppTaskBase : public MessageSignals
{
public:
    AppTaskBase();
    virtual ~AppTaskBase();
    AppTaskBase(const AppTaskBase&) = delete;
    AppTaskBase& operator=(const AppTaskBase&) = delete;

    virtual int GetProgressSize(int mode);
    virtual bool Extract(ParamMap params, ExtractMode mode);
    // Fills a pick list for the host; no task of this program loads one this way.
    virtual bool LoadList(const QString& listType, const QString& key, ParamMap params, QStringList& items);
    virtual std::unique_ptr<AppTaskBase> CreateTask();
    // The run: true when it succeeded. This plain task has nothing to run.
    virtual bool Execute(ParamMap params, ExtractMode mode);

    // Logs level 3 "Not set up yet." for the method; returns false.
    bool notSetUp(const QString& method);
    void startProgress(int total);
    void endProgress();

protected:
    LogManager* m_logManager;
};
