#pragma once

#include "framework/MessageSignals.h"
#include "framework/ParamMap.h"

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
