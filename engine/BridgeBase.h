#pragma once

#include "framework/OrmelConfig.h"

// The bridge's application object: its identity, its "connection" and "school" parameter pages and their
// requirements. main creates exactly one.
class BridgeBase : public OrmelConfig
{
public:
    // The factory supplies the task object (see OrmelConfig).
    explicit BridgeBase(const TaskFactory& createTask = {});
    ~BridgeBase() override;

    int testGroup(const QString& group, QString& message) override;
    // Six "setting" lines from the school element's attributes, absent ones empty.
    void defaultsForSchool(const QDomElement& school) override;
};
