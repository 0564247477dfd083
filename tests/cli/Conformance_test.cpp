/*
 * Runs each entry of a table of command lines under three locale settings and checks the output
 * against the host's line protocol rather than against exact text. checkOutput checks field counts
 * per line kind, the shape of stderr lines after any usage text, the absence of carriage returns
 * and the final newlines. For framed answers it also requires exactly one start_progress first and
 * one end_progress last. checkMerged reruns the same case with both streams on stdout and checks
 * where missing lines fall. The usage text comes from a help run, so it follows changes to the
 * options.
 */
#include "cli/BridgeProcess_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>

using cli::BridgeProcess;
using cli::ProcessResult;
namespace fs = std::filesystem;

namespace
{
// Field counts of the kinds the host reads on standard output: the smallest and the largest.
const std::map<std::string, std::pair<size_t, size_t>> stdoutKinds = {
    {"version", {6, 6}},       {"params", {6, 6}},
    {"list", {5, 5}},          {"bridgelist", {5, 5}},
    {"school_list", {5, 5}},   {"district_list", {5, 5}},
    {"year_list", {5, 5}},     {"file", {4, 4}},
    {"number", {4, 4}},        {"date", {5, 5}},
    {"test", {4, 4}},          {"start_progress", {2, 2}},
    {"end_progress", {1, 1}},  {"bridge_complete", {1, 1}},
    {"inc_progress", {1, 2}},  {"warn_progress", {2, 2}},
    {"start_setting", {1, 1}}, {"end_setting", {1, 1}},
    {"setting", {4, 5}},       {"warning", {3, 3}},
    {"log", {5, 5}},           {"hidden_param", {4, 4}},
    {"tree", {6, 6}},          {"hidden", {6, 6}},
    {"status", {4, 4}},        {"manage", {3, 3}},
};

// Splits a line at every tab and keeps empty fields. A line without tabs gives one field; "a\tb\t"
// gives three, the last one empty.
std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> result;
    std::string::size_type start = 0;
    while (true)
    {
        const auto tab = line.find('\t', start);
        result.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return result;
        start = tab + 1;
    }
}

struct Case
{
    std::vector<std::string> args;
    // Whether the answer is bracketed by one "start_progress" and one "end_progress".
    bool framed;
    // Whether stderr ends with the usage text, which checkOutput cuts off before checking the
    // remaining stderr lines as protocol lines.
    bool usage = false;
};

// Appends the three connection options after the given arguments. The parameter is taken by value,
// so callers can pass a temporary list.
std::vector<std::string> connection(std::vector<std::string> args)
{
    args.insert(args.end(), {"--dsn=d", "--user=u", "--pwd=p"});
    return args;
}

// A run with every required option, with the extra arguments placed last.
std::vector<std::string> fullRun(std::vector<std::string> extra)
{
    std::vector<std::string> args =
        connection({"run", "--school=1", "--year=2024", "--path=export", "--logpath=logs"});
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// The first three cases expect usage text. Unframed cases are still checked for line kinds, field
// counts and stream endings.
const Case cases[] = {
    {{}, true, true},
    {{"help"}, true, true},
    {{"run", "--bogus"}, true, true},
    {{"version"}, true},
    {{"version", "--path=export"}, true},
    {{"params", "--group=connection"}, true},
    {{"params", "--group=school"}, true},
    {{"params", "--group=global"}, true},
    {{"params", "--group=nothing"}, true},
    {{"params"}, true},
    {{"params", "--paramkey=school"}, true},
    {connection({"params", "--paramkey=year"}), true},
    {connection({"params", "--paramkey=dsn"}), true},
    {{"params", "--paramkey=teacher"}, true},
    {{"params", "--paramkey=a\tb\nbridge_complete"}, true},
    {{"defaults"}, true},
    {{"defaults", "--path=missing.xml"}, true},
    {connection({"test", "--group=connection"}), true},
    {{"test", "--group=school"}, true},
    {{"run"}, true},
    // The run's extraction never starts with this program's plain task.
    {fullRun({}), false},
    {fullRun({"--log=extract"}), false},
    {{"export"}, false},
    {{"ex\nport\r"}, false},
    {fullRun({"--validate=0"}), false},
    {connection({"params", "--paramkey=school", "--validate=0"}), false},
    {{"test", "--group=school", "--validate=0"}, false},
    {{"version", "--validate=1"}, false},
};

std::string describe(const std::vector<std::string>& args)
{
    std::string text;
    for (const std::string& arg : args)
        text += arg + " ";
    return text;
}

void checkOutput(const Case& c, const ProcessResult& result, const std::string& usage)
{
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.out.find('\r'), std::string::npos);
    EXPECT_EQ(result.err.find('\r'), std::string::npos);
    EXPECT_TRUE(result.out.empty() || result.out.ends_with('\n'));
    EXPECT_TRUE(result.err.empty() || result.err.ends_with('\n'));

    for (const std::string& line : cli::lines(result.out))
    {
        const std::vector<std::string> parts = fields(line);
        // fields always returns at least one element, so parts[0] exists even for an empty line.
        const auto kind = stdoutKinds.find(parts[0]);
        // The assertion ends this helper at the first unknown kind, so later lines of that output
        // go unchecked.
        ASSERT_NE(kind, stdoutKinds.end()) << "unknown kind: " << line;
        EXPECT_GE(parts.size(), kind->second.first) << line;
        EXPECT_LE(parts.size(), kind->second.second) << line;
    }

    std::string err = result.err;
    if (c.usage)
    {
        ASSERT_TRUE(err.ends_with(usage)) << err;
        err.resize(err.size() - usage.size());
    }
    for (const std::string& line : cli::lines(err))
    {
        const std::vector<std::string> parts = fields(line);
        EXPECT_TRUE(parts[0] == "missing" || parts[0] == "error") << line;
        EXPECT_EQ(parts.size(), 3u) << line;
    }

    // Log and warning lines may come anywhere, so only the other kinds are collected. Among those,
    // start_progress must come first and end_progress last, each exactly once.
    if (c.framed)
    {
        std::vector<std::string> answer;
        for (const std::string& line : cli::lines(result.out))
        {
            if (!line.starts_with("log\t") && !line.starts_with("warning\t"))
                answer.push_back(fields(line)[0]);
        }
        ASSERT_GE(answer.size(), 2u) << result.out;
        EXPECT_EQ(answer.front(), "start_progress");
        EXPECT_EQ(answer.back(), "end_progress");
        EXPECT_EQ(std::count(answer.begin(), answer.end(), "start_progress"), 1);
        EXPECT_EQ(std::count(answer.begin(), answer.end(), "end_progress"), 1);
    }
}

// On one stream, missing lines come only right before the warning or error that printed them.
void checkMerged(const ProcessResult& merged)
{
    const std::vector<std::string> lines = cli::lines(merged.out);
    // Each run of consecutive missing lines is skipped over, and the line after it must exist and
    // be a warning or an error, so missing lines at the very end fail.
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (!lines[i].starts_with("missing\t"))
            continue;
        size_t next = i + 1;
        while (next < lines.size() && lines[next].starts_with("missing\t"))
            ++next;
        ASSERT_LT(next, lines.size()) << merged.out;
        EXPECT_TRUE(lines[next].starts_with("warning\t") || lines[next].starts_with("error\t")) << merged.out;
    }
}
} // namespace

TEST(Conformance, everyCommandSpeaksTheHostProtocol)
{
    // Taken from a help run, so this test follows any change to the options.
    const std::string usage = BridgeProcess().run({"help"}).err;
    ASSERT_TRUE(usage.starts_with("Usage: \n"));

    // A UTF-8 locale, none at all, and the plain C locale.
    const std::vector<std::pair<std::string, std::string>> locales = {
        {"C.UTF-8", "C.UTF-8"}, {"", ""}, {"C", "C"}};
    // An empty name means no locale settings at all, through clearLocale; the other two set
    // LC_ALL.
    for (const auto& [localeName, lcAll] : locales)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE("locale '" + localeName + "': " + describe(c.args));
            BridgeProcess bridge;
            if (localeName.empty())
                bridge.clearLocale();
            else
                bridge.setEnv("LC_ALL", lcAll);
            // A one-school configuration in the bridge's own folder below the home, so commands
            // that search for the host configuration find one.
            cli::writeFile(bridge.home() / ".config/Lumenor/Tarvex/QxConfig.xml",
                           "<QxSchoolConfFile><QxSchoolConf SchoolNumber=\"1\"/></QxSchoolConfFile>");
            // Each case runs twice in the same fresh bridge: first with separate streams, then
            // merged.
            checkOutput(c, bridge.run(c.args), usage);
            checkMerged(bridge.run(c.args, true));
        }
    }
}
