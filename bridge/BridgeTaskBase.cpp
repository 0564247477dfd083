/*
 * Common base for bridge tasks. Execute creates the export folder, reads the update date and time
 * from it, sizes and starts the progress count, then hands the parameters and mode to Extract. Any
 * thrown exception becomes a level-3 log line and a false result. The parameter map is reachable
 * through ParamValue only while Execute runs. PutLog writes every message to the log and also
 * advances or warns the progress display for levels 5 and 6. Free helpers convert between XString
 * and QString, split a date range into six-day windows and join two strings.
 */
#include "bridge/BridgeTaskBase.h"

#include "foundation/XException.h"

#include <QDir>

namespace
{
// The length of an attendance date window in days; the progress count divides by the same number.
constexpr int windowDays = 6;

const QString progressMethod = QStringLiteral("BridgeTaskBase::CalculateProgressSize");

// The date of 3 September of the school year that today lies in.
XDate SchoolYearStart(const XDate& today)
{
    int year = 0;
    int month = 0;
    int day = 0;
    today.GetYMD(year, month, day);
    XDate start;
    // For example, 15 August 2024 gives 3 September 2023, and 10 October 2024 gives 3 September
    // 2024.
    start.SetYMD(month >= 9 ? year : year - 1, 9, 3);
    return start;
}
} // namespace

XString ToXString(const QString& text)
{
    XString result;
    result.WCharToWin(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
    return result;
}

QString ToQString(const XString& text)
{
    const std::u16string wide = text.ToUtf16();
    return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

BridgeTaskBase::BridgeTaskBase() : m_configElements(SchoolConfigListGrowStep, SchoolConfigElement::Compare) {}

BridgeTaskBase::~BridgeTaskBase()
{
    DeleteSchoolConfigElements(&m_configElements);
}

bool BridgeTaskBase::Execute(ParamMap params, ExtractMode mode)
{
    PutLog(5, "Starting Execution...", "");
    // m_params points at this call's by-value copy. The guard below clears it on every way out,
    // whether a return or an exception.
    m_params = &params;
    // The pointer is good only while this call runs.
    struct ParamsReset
    {
        const ParamMap*& params;
        ~ParamsReset() { params = nullptr; }
    } paramsReset{m_params};

    // A failed folder returns before the try, and SetQDEFolder has already logged and reported it.
    if (!SetQDEFolder(params.value(QStringLiteral("path"))))
        return false;
    PutLog(7, "QDE Folder is: " + m_qdeFolder.Path(), "");

    try
    {
        m_updateDate = ReadUpdateDate(m_qdeFolder);
        m_updateDateTime = ReadUpdateDateTime(m_qdeFolder);
        PutLog(7, "Update Date is: " + m_updateDate.Format("MMM DD YYYY"), "");

        // GetProgressSize runs while m_params is set, so the filter parameters it reads through
        // ParamValue are seen.
        m_progressTotal = GetProgressSize(mode);
        startProgress(m_progressTotal);

        const bool succeeded = Extract(params, mode);
        if (!succeeded)
            PutLog(5, "Bridge execution failed, consult logs for more information.", "");
        return succeeded;
    }
    catch (const XException& error)
    {
        PutLog(3, error.what(), "");
    }
    catch (...)
    {
        PutLog(3, "Execute failed for an unkown reason, please consult Veldmoor support.", "");
    }
    return false;
}

int BridgeTaskBase::GetProgressSize(int mode)
{
    return CalculateProgressSize(mode, m_setupTotal, m_lutTotal, m_importTotal, m_dailyAttTotal,
                                 m_periodAttTotal, m_qdeFolder);
}

bool BridgeTaskBase::LoadList(const QString&, const QString&, ParamMap, QStringList&)
{
    return notSetUp(QStringLiteral("BridgeTaskBase::LoadList"));
}

void BridgeTaskBase::PutLog(int level, const XString& message, const XString& method) const
{
    const QString text = ToQString(message);
    if (level == 5)
        writeProgressIncrement(text);
    else if (level == 6)
        writeProgressWarning(text);
    // Every level reaches the log. Levels 5 and 6 also reach the progress display first.
    writeLog(level, text, ToQString(method));
}

void BridgeTaskBase::PutLogAndThrow(int level, const XString& message, const XString& method) const
{
    PutLog(level, message, method);
    // An XException thrown from Extract's call tree ends up in Execute's handler, which logs its
    // text once more at level 3.
    throw XException(message.CStr(), 0);
}

void BridgeTaskBase::PutJobText(const XString& text) const
{
    writeProgressIncrement(ToQString(text));
    writeLog(7, ToQString(text), QStringLiteral("BridgeTaskBase::PutJobText"));
}

bool BridgeTaskBase::SetQDEFolder(const QString& folder)
{
    const QString absolute = QDir(folder).absolutePath();
    // An empty folder always fails. A relative path is created relative to the current directory.
    if (!folder.isEmpty() && QDir().mkpath(folder))
    {
        try
        {
            XFileSpec spec;
            spec.SetPath(ToXString(absolute));
            spec.MakeFolder();
            m_qdeFolder = spec;
            return true;
        }
        catch (const XException&)
        {
            // A path the file classes refuse (too long) cannot be the export folder either.
        }
    }
    const QString message = QStringLiteral("Could not create qde folder: ") + absolute;
    writeLog(3, message, QStringLiteral("BridgeTaskBase::SetQDEFolder"));
    writeError(QStringLiteral("file"), message);
    return false;
}

int BridgeTaskBase::CalculateProgressSize(int mode, int setupCount, int lutCount, int importCount,
                                          int dailyCount, int periodCount, XFileSpec folder)
{
    const struct
    {
        int count;
        const char* name;
    } counts[] = {{setupCount, "Setup"},
                  {lutCount, "LUT"},
                  {importCount, "Import"},
                  {dailyCount, "Daily Att"},
                  {periodCount, "Period Att"}};
    for (const auto& count : counts)
    {
        if (count.count <= 0)
            writeLog(7,
                     QStringLiteral("Calculating Progress Size: ") + QLatin1String(count.name) +
                         QStringLiteral(" total is 0 or less"),
                     progressMethod);
    }

    // The two extra steps are counted whatever the mode is.
    int total = setupCount + lutCount + 2;
    if (mode & 1)
        total += importCount;
    if (mode & 2)
    {
        const XDate today = Today();
        XDate since = ReadUpdateDate(folder);
        if (since.IsEmpty())
            since = SchoolYearStart(today);
        // Windows are counted from day numbers. Since 30 days back gives 30 / 6 = 5 windows, while
        // 4 days back gives 0, which becomes 1. With 5 windows and dailyCount 20, the daily part
        // adds 5 * 20 + 1 = 101.
        int windows = since >= today ? 1 : (today.Day() - since.Day()) / windowDays;
        if (windows == 0)
            windows = 1;
        // Outside Execute, ParamValue returns empty, so neither filter counts as set.
        const bool daily = ParamValue(QStringLiteral("filterdaily")) != "true" && dailyCount > 0;
        const bool period = ParamValue(QStringLiteral("filterperiod")) != "true" && periodCount > 0;
        total += (daily ? windows * dailyCount + 1 : 0) + (period ? windows * periodCount + 1 : 0);
    }
    return total;
}

XDate BridgeTaskBase::Today() const
{
    XDate today;
    today.SetToday();
    return today;
}

XString BridgeTaskBase::ParamValue(const QString& key) const
{
    // Returns an empty XString when no Execute call is running.
    return m_params ? ToXString(m_params->value(key)) : XString();
}

bool NextDateWindow(XDate& cursor, XDate& windowStart, XDate& windowEnd, const XDate& schoolStart,
                    const XDate& schoolEnd, bool extendLastDay)
{
    XDate today;
    today.SetToday();
    return NextDateWindow(cursor, windowStart, windowEnd, schoolStart, schoolEnd, extendLastDay, today);
}

bool NextDateWindow(XDate& cursor, XDate& windowStart, XDate& windowEnd, const XDate& schoolStart,
                    const XDate& schoolEnd, bool extendLastDay, const XDate& today)
{
    XDate limit = today;
    // An empty school end sorts before every date; it must not pull the limit back to nothing.
    if (!schoolEnd.IsEmpty() && limit > schoolEnd)
        limit = schoolEnd;
    // If today is before the school start, the limit is raised to the start, giving a single
    // window.
    if (limit < schoolStart)
        limit = schoolStart;

    // An empty or too-early cursor restarts at the school start. Callers begin with an empty
    // cursor and call again until true is returned.
    if (cursor < schoolStart || cursor.IsEmpty())
        cursor = schoolStart;

    // No start to step from (a school start at day 0 or none at all, and no cursor past it): one window up
    // to the limit without a start bound, rather than six-day steps from the beginning of the date scale.
    if (schoolStart.Day() <= 0 && cursor.Day() <= 0)
    {
        cursor = limit;
        windowStart = XDate();
    }
    else
    {
        // Each later window starts where the previous one ended.
        windowStart = cursor > limit ? limit : cursor;
    }

    // With the start at day 100 and today at day 110, the first call gives 100 to 106 and returns
    // false. The next call gives 106 to 110 (111 with extendLastDay) and returns true.
    if (limit > cursor + windowDays)
    {
        windowEnd = cursor + windowDays;
        cursor = windowEnd;
        return false;
    }
    if (extendLastDay)
        limit = limit + 1;
    windowEnd = limit;
    cursor = windowEnd;
    return true;
}

XString JoinWithSeparator(const XString& first, const XString& second, const XString& separator)
{
    // When both strings are empty the result is empty, and no separator is ever left dangling.
    if (first.IsEmpty())
        return second;
    if (second.IsEmpty())
        return first;
    return first + separator + second;
}
