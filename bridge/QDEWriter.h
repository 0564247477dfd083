#pragma once

#include "bridge/BridgeTaskBase.h"

// The export writer of the task: the folders and settings that SchoolConfig.xml remembers between runs,
// and the change check against them. The data-access classes below it supply the data source.
class QDEWriter : public BridgeTaskBase
{
public:
    QDEWriter();
    ~QDEWriter() override;

    // The data source text of the run (the "dsn" parameter).
    virtual XString GetDataPath() = 0;

    // Rewrites SchoolConfig.xml from this run's settings and the update date (one day earlier than the
    // date in memory), then empties the element list. Throws XException when the file cannot be written;
    // the previous file then stays.
    void SaveBridgeConfig();
    // Whether the settings differ from those SchoolConfig.xml holds, letter case ignored; a file without
    // all fourteen settings counts as changed. Each differing setting is logged at level 7.
    bool ConfigurationChanged();

protected:
    // Nothing in this bridge sets the master file, master folder or security file; they are saved empty.
    XFileSpec m_masterFile;
    XFileSpec m_masterFolder;
    XFileSpec m_securityFile;
    XFileSpec m_globalFolder;
    XString m_overlapDays;

private:
    // The value this run saves for one of the settings that the change check compares.
    XString CurrentValue(SchoolSetting setting);
};
