/*
 * Runs CommandLineParser over a table of argument lists and checks the result of each parse, the
 * warnings it sends through Qt's message handler, and what it stores in the registered targets.
 * Before parse, one positional argument, the switches (bools) and the options (QStrings) are
 * registered, each with a pointer the parser fills. The exit handler is replaced by one that
 * throws, so a parse that would end the process can be seen. Options that are not given stay a
 * null QString even though they were registered with an empty default, and the tests tell null
 * apart from empty.
 */
#include "framework/CommandLineParser.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace
{
// Collects warning-level messages only while collectWarnings is installed as the handler, and is
// cleared before each case.
QStringList s_warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        s_warnings.append(text);
}

// Thrown by the replaced exit handler with the status, so parse unwinds instead of the process
// ending.
struct ParserExit
{
    int status;
};

// Expected text of a target: std::nullopt for the null text.
using Text = std::optional<std::string>;

// One row holds the arguments after the program name, the expected return, the warnings in order,
// the command text, the options given, and the switches that end up set.
struct ParserCase
{
    const char* name;
    std::vector<std::string> args;
    bool ok;
    std::vector<std::string> warnings;
    Text command;
    std::map<std::string, std::string> options; // every option not listed keeps the null text
    std::vector<std::string> switchesOn;
    int exitStatus = 0; // 2 when "--" ends the process
};

// Rules shown by the rows: a value that starts with "-" and has more after it is read as an
// option, while "-" alone is a value. A switch's "=value" becomes a positional token, so "--demo=1
// run" makes "1" the command and "run" the surplus. A value stored before a failure is kept, as
// when "--name run" takes "run" and the command is then missing.
const ParserCase cases[] = {
    {"no arguments", {}, false, {"Lacking required argument"}, std::nullopt, {}, {}},
    {"backslash value", {"run", "--path=C:\\x"}, true, {}, "run", {{"path", "C:\\x"}}, {}},
    {"only the first = splits", {"run", "--name=a=b"}, true, {}, "run", {{"name", "a=b"}}, {}},
    {"empty value after =", {"run", "--name="}, true, {}, "run", {{"name", ""}}, {}},
    {"name alone at the end", {"run", "--name"}, true, {}, "run", {{"name", ""}}, {}},
    {"name alone before another option",
     {"run", "--name", "--other=1"},
     true,
     {},
     "run",
     {{"name", ""}, {"other", "1"}},
     {}},
    {"value as next argument", {"run", "--name", "value"}, true, {}, "run", {{"name", "value"}}, {}},
    {"value before the command",
     {"--name", "run"},
     false,
     {"Lacking required argument"},
     std::nullopt,
     {{"name", "run"}},
     {}},
    {"switch with a value", {"run", "--demo=1"}, false, {"Too many arguments --1"}, "run", {}, {"demo"}},
    {"switch value becomes the command",
     {"--demo=1", "run"},
     false,
     {"Too many arguments --run"},
     "1",
     {},
     {"demo"}},
    {"long option as a value", {"run", "--path=--x"}, false, {"Unknown option --x"}, "run", {}, {}},
    {"short option after =", {"run", "--school=-5"}, false, {"Unknown option -5"}, "run", {}, {}},
    {"short option as next argument", {"run", "--school", "-5"}, false, {"Unknown option -5"}, "run", {}, {}},
    {"a lone dash is a value", {"run", "--school", "-"}, true, {}, "run", {{"school", "-"}}, {}},
    {"names are case-sensitive", {"run", "--Path=x"}, false, {"Unknown option --Path"}, "run", {}, {}},
    {"second plain argument", {"run", "extra"}, false, {"Too many arguments --extra"}, "run", {}, {}},
    {"empty argument is the command", {""}, true, {}, "", {}, {}},
    {"last value wins", {"run", "--path=a", "--path=b"}, true, {}, "run", {{"path", "b"}}, {}},
    {"switch twice", {"run", "--demo", "--demo", "--all"}, true, {}, "run", {}, {"demo", "all"}},
    {"unknown option", {"run", "--bogus"}, false, {"Unknown option --bogus"}, "run", {}, {}},
    {"lone -- after applied tokens",
     {"run", "--name=a", "--"},
     false,
     {"'--' feature not supported, yet"},
     "run",
     {{"name", "a"}},
     {},
     2},
    {"a failure before -- returns first",
     {"--bogus", "--"},
     false,
     {"Unknown option --bogus"},
     std::nullopt,
     {},
     {}},
};

const std::vector<std::string> optionNames = {"path", "name", "other", "school"};
const std::vector<std::string> switchNames = {"demo", "all"};

std::string describe(const QString& text)
{
    return text.isNull() ? "<null>" : "\"" + text.toStdString() + "\"";
}
} // namespace

TEST(CommandLineParser, parsesTheTableOfArgumentLists)
{
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    for (const ParserCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_warnings.clear();
        // argv[0] is a full path, and appName must return only its last component.
        std::vector<const char*> argv{"/opt/bin/tarvex_de"};
        for (const std::string& arg : c.args)
            argv.push_back(arg.c_str());

        CommandLineParser parser(static_cast<int>(argv.size()), argv.data());
        parser.setExitHandler([](int status) { throw ParserExit{status}; });
        // The command starts as "stale", yet rows with no command expect null, which shows the
        // parser writes the target even when nothing is found.
        QString command = QStringLiteral("stale");
        std::map<std::string, bool> flags;
        std::map<std::string, QString> texts;
        parser.addArgument(QStringLiteral("command"), &command);
        for (const std::string& name : switchNames)
            parser.addSwitch(QString::fromStdString(name), &flags[name]);
        for (const std::string& name : optionNames)
            parser.addOption(QString::fromStdString(name), &texts[name], QStringLiteral(""));

        bool ok = false;
        int exitStatus = 0;
        // exitStatus stays 0 unless the handler threw, and ok then keeps its initial false.
        try
        {
            ok = parser.parse();
        }
        catch (const ParserExit& e)
        {
            exitStatus = e.status;
        }

        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(exitStatus, c.exitStatus);
        std::vector<std::string> warnings;
        for (const QString& w : s_warnings)
            warnings.push_back(w.toStdString());
        EXPECT_EQ(warnings, c.warnings);
        // describe shows null as <null> and quotes everything else, so null and empty text compare
        // differently.
        EXPECT_EQ(describe(command), c.command ? "\"" + *c.command + "\"" : "<null>");
        for (const std::string& name : optionNames)
        {
            const auto expected = c.options.find(name);
            EXPECT_EQ(describe(texts[name]),
                      expected == c.options.end() ? "<null>" : "\"" + expected->second + "\"")
                << name;
        }
        for (const std::string& name : switchNames)
        {
            // A switch not listed in switchesOn must read false.
            const bool on = std::find(c.switchesOn.begin(), c.switchesOn.end(), name) != c.switchesOn.end();
            EXPECT_EQ(flags[name], on) << name;
        }
        EXPECT_EQ(parser.appName(), QStringLiteral("tarvex_de"));
    }
    // The earlier handler is restored so other tests' warnings go where they did before.
    qInstallMessageHandler(previous);
}

TEST(CommandLineParser, switchRegisteredFirstWinsOverAnOptionOfTheSameName)
{
    // "year" is registered as a switch first, and the switch wins. It takes no value, so "2024"
    // becomes a second positional ("Too many arguments") and the option stays null.
    const char* argv[] = {"tarvex_de", "run", "--year", "2024"};
    CommandLineParser parser(4, argv);
    QString command;
    bool flag = false;
    QString text;
    parser.addArgument(QStringLiteral("command"), &command);
    parser.addSwitch(QStringLiteral("year"), &flag);
    parser.addOption(QStringLiteral("year"), &text, QString());
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    s_warnings.clear();
    EXPECT_FALSE(parser.parse());
    qInstallMessageHandler(previous);
    EXPECT_TRUE(flag);
    EXPECT_TRUE(text.isNull());
    EXPECT_EQ(s_warnings, QStringList{QStringLiteral("Too many arguments --2024")});
}

TEST(CommandLineParser, withoutPositionalArgument_plainTokensAreDropped)
{
    const char* argv[] = {"tarvex_de", "run", "extra"};
    CommandLineParser parser(3, argv);
    // With no positional argument registered, "run" and "extra" are both dropped and parse
    // succeeds without a warning.
    EXPECT_TRUE(parser.parse());
}

TEST(CommandLineParser, zeroArguments_leaveNameAndArgumentsEmpty)
{
    // A count of 0 with a null argv is accepted and leaves the name and the argument list empty.
    CommandLineParser parser(0, nullptr);
    EXPECT_TRUE(parser.appName().isEmpty());
    EXPECT_TRUE(parser.arguments().isEmpty());
}
