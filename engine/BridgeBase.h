#pragma once

#include "framework/OrmelConfig.h"

class ExpEngine;

// The bridge's application object: its identity, its "connection" and "school" parameter pages and their
// requirements. main creates exactly one.
class BridgeBase : public OrmelConfig
{
public:
    // The factory supplies the task object (see OrmelConfig).
    explicit BridgeBase(const TaskFactory& createTask = {});
    ~BridgeBase() override;

    // "connection" checks the data source, "school" the school number; the test line tells the host.
    int testGroup(const QString& group, QString& message) override;
    // The host's pick lists: one list line per item, or a warning when the engine could not load them.
    int returnBridgeList(const QString& key) override;
    int returnSchoolList(const QString& key) override;
    int returnYearList(const QString& key) override;
    // The bridge has no district list: nothing is sent.
    int returnDistrictList(const QString& key) override;
    // Six "setting" lines from the school element's attributes, absent ones empty.
    void defaultsForSchool(const HostSchool& school) override;

private:
    // The engine behind the commands; null when the task is another kind.
    ExpEngine* engine() const;
};
