// The bridge's answers to "test" and to the pick lists of "params", through the engine's services.
#include "engine/BridgeBase.h"

#include "dataaccess/OrmelSchoolYear.h"
#include "dataaccess/SchoolListItem.h"
#include "engine/ExpEngine.h"

namespace
{
// The two status words of a test line; each check passes exactly one of them to writeTest, chosen
// by its outcome.
const QString success = QStringLiteral("success");
const QString fail = QStringLiteral("fail");

// Frees the list's items however the operation ends.
template <class Item> struct OwnedList
{
    // The loaders fill items, and the destructor deletes every item, so an early return after a
    // failed load still frees what was loaded.
    OwnedList(typename XVector<Item>::CompareFunction compare) : items(5, compare) {}
    ~OwnedList() { items.DeleteAll(); }
    XVector<Item> items;
};
} // namespace

// dynamic_cast gives null when m_task is empty or holds another task type; every command checks
// that null before calling the engine.
ExpEngine* BridgeBase::engine() const
{
    return dynamic_cast<ExpEngine*>(m_task.get());
}

// The connection values are read once for both groups. Returns 0 when the check passes and 1
// otherwise. An unknown group gets an error line instead of a test line and also returns 1.
int BridgeBase::testGroup(const QString& group, QString& message)
{
    writeProgressIncrement(QStringLiteral("Beginning test..."));
    const XString dsn = ToXString(values().value(QStringLiteral("dsn")));
    const XString user = ToXString(values().value(QStringLiteral("user")));
    const XString password = ToXString(values().value(QStringLiteral("pwd")));
    ExpEngine* const task = engine();

    if (group == QLatin1String("connection"))
    {
        // The short-circuit keeps a null engine from being called, so a missing engine reads as a
        // failed connection.
        const bool valid = task && task->ValidateConnection(dsn, user, password);
        message = valid ? QStringLiteral("Connection Successful.") : QStringLiteral("Connection Failed.");
        writeTest(valid ? success : fail, group, message);
        return valid ? 0 : 1;
    }
    if (group == QLatin1String("school"))
    {
        // Only this group reads the "school" value; it is checked with the same connection values
        // as the "connection" group.
        const XString school = ToXString(values().value(QStringLiteral("school")));
        const bool valid = task && task->ValidateSchoolNumber(dsn, user, password, school);
        message = valid ? QStringLiteral("School Validated.") : QStringLiteral("School Not Valid.");
        writeTest(valid ? success : fail, group, message);
        return valid ? 0 : 1;
    }
    message = QStringLiteral("Group is undefined, there is a problem with the bridge, please report this problem "
                             "to Veldmoor Support.");
    writeError(QStringLiteral("Group Undefined"), message);
    return 1;
}

// With no engine or a failed load, a warning is written and 1 returned, with no list lines.
// Otherwise each school becomes one "school_list" line with its id as the value, its display name
// as the text and an empty last field.
int BridgeBase::returnSchoolList(const QString& key)
{
    OwnedList<SchoolListItem> list(CompareByKey);
    ExpEngine* const task = engine();
    if (!task || !task->LoadingSchoolList(list.items, ToXString(values().value(QStringLiteral("dsn"))),
                                          ToXString(values().value(QStringLiteral("user"))),
                                          ToXString(values().value(QStringLiteral("pwd")))))
    {
        writeWarning(QStringLiteral("Loading Schools Failed"),
                     QStringLiteral("Loading Schools failed.  Consult the logs to discover what the problem is."));
        return 1;
    }
    for (const SchoolListItem* item : list.items)
        writeList(QStringLiteral("school_list"), key, ToQString(item->m_id), ToQString(item->m_displayName),
                  QString());
    return 0;
}

// Besides the connection values, the engine needs the "school" value to pick that school's years.
// Each year becomes a "year_list" line of id and description.
int BridgeBase::returnYearList(const QString& key)
{
    OwnedList<OrmelSchoolYear> list(CompareSchoolYears);
    ExpEngine* const task = engine();
    if (!task || !task->LoadSchoolYearList(list.items, ToXString(values().value(QStringLiteral("school"))),
                                           ToXString(values().value(QStringLiteral("dsn"))),
                                           ToXString(values().value(QStringLiteral("user"))),
                                           ToXString(values().value(QStringLiteral("pwd")))))
    {
        writeWarning(QStringLiteral("Loading School Years Failed"),
                     QStringLiteral("Loading School Years failed.  Consult the logs to discover what the problem "
                                    "is."));
        return 1;
    }
    for (const OrmelSchoolYear* year : list.items)
        writeList(QStringLiteral("year_list"), key, ToQString(year->m_id), ToQString(year->m_description),
                  QString());
    return 0;
}

// The host's key is passed to the engine and is also the title of the failure warning. The engine
// gets every parameter value rather than only the connection values.
int BridgeBase::returnBridgeList(const QString& key)
{
    OwnedList<StringPair> list(CompareByKey);
    ExpEngine* const task = engine();
    if (!task || !task->LoadBridgeList(list.items, ToXString(key), values()))
    {
        writeWarning(key, QStringLiteral("Loading Bridgelist failed.  Consult the logs to discover what the "
                                         "problem is."));
        return 1;
    }
    for (const StringPair* pair : list.items)
        writeList(QStringLiteral("bridgelist"), key, ToQString(pair->m_key), ToQString(pair->m_value), QString());
    return 0;
}

// Returns 1 and writes nothing, whatever the key.
int BridgeBase::returnDistrictList(const QString&)
{
    return 1;
}
