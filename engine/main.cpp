#include "engine/BridgeBase.h"
#include "engine/ExpEngine.h"
#include "platform/Clock.h"

#include <QCoreApplication>

#include <clocale>
#include <csignal>

namespace
{
// Qt's start-up notices (a non-UTF-8 locale, for one) are no host lines; the bridge's own handler takes over
// once the command line is read.
void quietMessages(QtMsgType, const QMessageLogContext&, const QString&) {}
} // namespace

int main(int argc, char* argv[])
{
    // A host that closes its end early must not end the run before its status files are written.
    std::signal(SIGPIPE, SIG_IGN);
    // Every log line asks for the local time: the zone is read here, once.
    platform::readTimeZoneOnce();
    qInstallMessageHandler(quietMessages);

    QCoreApplication app(argc, argv);
    // Numbers are written and read the same way whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");

    int result = 0;
    {
        BridgeBase bridge([] { return std::make_unique<ExpEngine>(); });
        result = bridge.processCommandLine(argc, argv);
    }
    // The handler's receivers go away with the process; nothing said from here on is a host line.
    qInstallMessageHandler(quietMessages);
    return result;
}
