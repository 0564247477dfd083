// The bridge program with a task whose extraction the test chooses, so that a run can be followed through
// the framework into the task and out again. TARVEX_TEST_EXTRACT picks the outcome: "succeed", "false",
// "unknown" (a foreign exception) or, by default, a failed table write.

#include "bridge/BridgeTaskBase.h"
#include "engine/BridgeBase.h"

#include <QCoreApplication>

#include <clocale>
#include <cstdlib>
#include <stdexcept>

namespace
{
class TestTask : public BridgeTaskBase
{
public:
    TestTask()
    {
        // The engine's counts.
        m_lutTotal = 3;
        m_importTotal = 38;
        m_periodAttTotal = 1;
        m_dailyAttTotal = 1;
    }

    bool Extract(ParamMap params, ExtractMode mode) override
    {
        const XString method = "TestTask::Extract";
        PutLog(7,
               "Extracting school=" + ToXString(params.value(QStringLiteral("school"))) +
                   " year=" + ParamValue(QStringLiteral("year")) + " mode=" + XString(mode),
               method);
        PutLog(5, "Reading Students...", method);
        PutLog(6, "Slow source", method);

        const char* choice = std::getenv("TARVEX_TEST_EXTRACT");
        const std::string outcome = choice ? choice : "";
        if (outcome == "succeed")
            return true;
        if (outcome == "false")
            return false;
        if (outcome == "unknown")
            throw std::runtime_error("not an XException");
        PutLogAndThrow(
            2,
            "Failed with error [no such table: Student] while writing file [Student.qef] with query: "
            "SELECT 1",
            "QDEWriter::WriteTable");
    }
};
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    BridgeBase bridge([] { return std::make_unique<TestTask>(); });
    return bridge.processCommandLine(argc, argv);
}
