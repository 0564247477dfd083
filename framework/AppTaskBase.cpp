/*
 * Gives the base task its do-nothing defaults: no progress size and no extraction, while LoadList
 * and Execute log a level 3 notice and fail.
 */
#include "framework/AppTaskBase.h"

#include "framework/LogManager.h"

// Each task takes the logger's shared instance when it is built.
AppTaskBase::AppTaskBase() : m_logManager(LogManager::instance()) {}

AppTaskBase::~AppTaskBase() = default;

int AppTaskBase::GetProgressSize(int)
{
    return 0;
}

bool AppTaskBase::Extract(ParamMap, ExtractMode)
{
    return false;
}

bool AppTaskBase::LoadList(const QString&, const QString&, ParamMap, QStringList&)
{
    return notSetUp(QStringLiteral("AppTaskBase::LoadList"));
}

// Returns a fresh plain task, not a copy of this one.
std::unique_ptr<AppTaskBase> AppTaskBase::CreateTask()
{
    return std::make_unique<AppTaskBase>();
}

bool AppTaskBase::Execute(ParamMap, ExtractMode)
{
    return notSetUp(QStringLiteral("AppTaskBase::Execute"));
}

bool AppTaskBase::notSetUp(const QString& method)
{
    writeLog(3, QStringLiteral("Not set up yet."), method);
    return false;
}

void AppTaskBase::startProgress(int total)
{
    writeProgress(QStringLiteral("start_progress"), total);
}

void AppTaskBase::endProgress()
{
    writeProgress(QStringLiteral("end_progress"));
}
