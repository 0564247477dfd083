#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Runs build/bin/tarvex_de the way the host does: given arguments, a controlled environment (TZ, a private
// HOME and XDG folders, a chosen locale), standard output and standard error on separate pipes (or merged
// into one), no standard input.
namespace cli
{

struct ProcessResult
{
    std::string out;
    std::string err;
    int exitCode = -1;
    // Set when the program died from a signal instead of exiting.
    int signal = 0;
};

class BridgeProcess
{
public:
    // Creates a private home below a fresh temporary folder; the folder is removed by the destructor.
    BridgeProcess();
    ~BridgeProcess();
    BridgeProcess(const BridgeProcess&) = delete;
    BridgeProcess& operator=(const BridgeProcess&) = delete;

    // The program's path, from TARVEX_BIN.
    static std::string program();

    // Runs the program with the arguments (the program name is added as the first element). With merge set,
    // standard error goes into the same pipe as standard output and ProcessResult::err stays empty.
    ProcessResult run(const std::vector<std::string>& arguments, bool merge = false) const;

    // Environment variables of the child; setting an empty value removes the variable.
    void setEnv(const std::string& name, const std::string& value) { m_env[name] = value; }
    // Drops LANG, LC_ALL and LC_* so that the child runs with no locale settings.
    void clearLocale();
    // Lets the child's files grow only to this many bytes, as on a full disk: a write past it fails with
    // EFBIG (SIGXFSZ ignored). 0 lifts the limit.
    void setFileSizeLimit(std::size_t bytes) { m_fileSizeLimit = bytes; }

    const std::filesystem::path& root() const { return m_root; }
    const std::filesystem::path& home() const { return m_home; }
    // The documents folder the program falls back to.
    std::filesystem::path documents() const { return m_home / "Documents"; }

private:
    std::filesystem::path m_root;
    std::filesystem::path m_home;
    std::map<std::string, std::string> m_env;
    std::size_t m_fileSizeLimit = 0;
};

// The whole content of a file ("" when it cannot be read).
std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& content);
// The names of the plain files in a folder, sorted.
std::vector<std::string> fileNames(const std::filesystem::path& folder);
// The text split at "\n" (a final line end gives no empty last element).
std::vector<std::string> lines(const std::string& text);
// Standard output without its console log lines: the host's answer lines alone.
std::string answerLines(const std::string& out);
// The plain files anywhere below a folder, as paths relative to it, sorted.
std::vector<std::string> filesBelow(const std::filesystem::path& folder);
// Whether the whole text matches the regular expression (Perl syntax; "." does not match a line end).
bool matches(const std::string& text, const std::string& pattern);
// Today's date as "yyyy-MM-dd" in UTC, the time zone the program runs in.
std::string todayUtc();

} // namespace cli
