/*
 * Starts the program under test as a child process in a controlled environment and collects what
 * it prints, and adds small file and text helpers that the tests share. BridgeProcess makes a
 * private folder tree when it is built and gathers environment overrides in m_env. run() lays
 * those overrides over the current environment, spawns the program named by TARVEX_BIN in the root
 * folder, drains both pipes to end of file and then reaps the child. Pipe closes its descriptors
 * when it goes out of scope, and InheritedFileSizeLimit lowers the file-size limit only around the
 * spawn call. The setters only affect later run() calls.
 */
#include "cli/BridgeProcess_support.h"

#include "support/TempFolder.h"

#include <QRegularExpression>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace cli
{
namespace
{
// Owns both ends of one pipe. Each end is closed at most once, and -1 marks an end that is already
// closed.
struct Pipe
{
    int read = -1;
    int write = -1;
    Pipe()
    {
        int fds[2];
        // O_CLOEXEC keeps the raw pipe descriptors out of the child. The child only sees them
        // through the dup2 actions, and dup2 clears the flag on the target descriptor.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw std::system_error(errno, std::generic_category(), "cannot create a pipe");
        read = fds[0];
        write = fds[1];
    }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    void closeRead()
    {
        if (read >= 0)
            ::close(read);
        read = -1;
    }
    void closeWrite()
    {
        if (write >= 0)
            ::close(write);
        write = -1;
    }
};

bool isLocaleVariable(const std::string& name)
{
    return name == "LANG" || name == "LANGUAGE" || name.rfind("LC_", 0) == 0;
}

// Lowers this process's file-size limit while it lives, so that a child started meanwhile inherits it (and
// the ignored SIGXFSZ); nothing is written here in that time.
class InheritedFileSizeLimit
{
public:
    explicit InheritedFileSizeLimit(std::size_t bytes) : m_active(bytes > 0)
    {
        // A limit of 0 leaves the limit and the signal disposition untouched, and the destructor
        // then does nothing either.
        if (!m_active)
            return;
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // While the signal is ignored, a write past the limit fails with EFBIG instead of killing
        // the child. The previous handler is kept so the destructor can restore it.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft limit back.
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~InheritedFileSizeLimit()
    {
        if (!m_active)
            return;
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    InheritedFileSizeLimit(const InheritedFileSizeLimit&) = delete;
    InheritedFileSizeLimit& operator=(const InheritedFileSizeLimit&) = delete;

private:
    bool m_active;
    rlimit m_saved{};
    // The handler that was active before construction, restored on destruction.
    void (*m_handler)(int) = SIG_DFL;
};
} // namespace

BridgeProcess::BridgeProcess() : m_root(MakeTempFolder("tarvex-cli")), m_home(m_root / "home")
{
    std::filesystem::create_directories(m_home);
    m_env["TZ"] = "UTC";
    m_env["LC_ALL"] = "C.UTF-8";
    m_env["HOME"] = m_home.string();
    m_env["XDG_CONFIG_HOME"] = (m_home / ".config").string();
    m_env["XDG_DATA_HOME"] = (m_home / ".local/share").string();
    m_env["XDG_CACHE_HOME"] = (m_home / ".cache").string();
    // An empty value makes run() remove the variable from the child's environment, so the child
    // starts without XDG_RUNTIME_DIR.
    m_env["XDG_RUNTIME_DIR"] = "";
}

BridgeProcess::~BridgeProcess()
{
    RemoveTempFolder(m_root);
}

std::string BridgeProcess::program()
{
    const char* path = std::getenv("TARVEX_BIN");
    if (!path || !*path)
        throw std::runtime_error("TARVEX_BIN is not set");
    return path;
}

void BridgeProcess::clearLocale()
{
    // Only locale variables present in this process's environment at call time are marked. A
    // variable added to the parent later still reaches the child.
    for (char** entry = environ; *entry; ++entry)
    {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (isLocaleVariable(name))
            m_env[name] = "";
    }
    // LC_ALL and LANG are emptied even when absent here, which also undoes the constructor's
    // LC_ALL=C.UTF-8. For example, with LANG=de_DE.UTF-8 and LC_TIME set here, all three end up
    // removed in the child.
    m_env["LC_ALL"] = "";
    m_env["LANG"] = "";
}

ProcessResult BridgeProcess::run(const std::vector<std::string>& arguments, bool merge) const
{
    const std::string path = program();
    std::vector<std::string> argvText{path};
    argvText.insert(argvText.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argvText)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    // The child's environment: ours with the overrides applied.
    std::map<std::string, std::string> env;
    for (char** entry = environ; *entry; ++entry)
    {
        const std::string text = *entry;
        const size_t eq = text.find('=');
        // Entries without "=" are dropped. A later duplicate name overwrites an earlier one, since
        // env is a map.
        if (eq != std::string::npos)
            env[text.substr(0, eq)] = text.substr(eq + 1);
    }
    for (const auto& [name, value] : m_env)
    {
        // Removal takes precedence over any value that the same name had in this process.
        if (value.empty())
            env.erase(name);
        else
            env[name] = value;
    }
    std::vector<std::string> envText;
    for (const auto& [name, value] : env)
        envText.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& text : envText)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    Pipe out;
    Pipe err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input reads from /dev/null, so a program that waits for input sees end of file
    // immediately.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write, 1);
    // With merge set, the err pipe's write end is never handed to the child. Once the parent
    // closes it, err.read reports end of file at once and result.err stays empty.
    posix_spawn_file_actions_adddup2(&actions, merge ? out.write : err.write, 2);
    posix_spawn_file_actions_addchdir_np(&actions, m_root.c_str());

    pid_t pid = 0;
    int spawned = 0;
    {
        // Scoped to the spawn call alone, so the lowered limit and the ignored SIGXFSZ are in
        // place only while the child is created.
        const InheritedFileSizeLimit limit(m_fileSizeLimit);
        spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    }
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number rather than setting errno, which is why spawned is
    // passed on.
    if (spawned != 0)
        throw std::system_error(spawned, std::generic_category(), "cannot start " + path);
    // The parent must drop its copies of the write ends. Otherwise read() would never return 0 and
    // the loop below would wait forever.
    out.closeWrite();
    err.closeWrite();

    ProcessResult result;
    std::array<pollfd, 2> fds{pollfd{out.read, POLLIN, 0}, pollfd{err.read, POLLIN, 0}};
    std::array<std::string*, 2> sinks{&result.out, &result.err};
    int open = 2;
    // Both pipes are drained together, so a child that fills one pipe's buffer cannot block while
    // the other pipe is being read.
    while (open > 0)
    {
        if (::poll(fds.data(), fds.size(), -1) < 0)
        {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "poll");
        }
        for (size_t i = 0; i < fds.size(); ++i)
        {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0)
            {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            }
            else if (n == 0 || errno != EINTR)
            {
                fds[i].fd = -1;
                --open;
            }
        }
    }

    int status = 0;
    // The child is reaped only after both pipes have closed, and the call is retried after an
    // interrupting signal.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    // If the status shows neither a normal exit nor a signal, exitCode stays -1 and signal stays
    // 0.
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened leaves the stream failed, and the iterator range is then empty.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, const std::string& content)
{
    // Missing parent folders are created first, so a write into a fresh subfolder works.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::vector<std::string> fileNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code overload turns a missing or unreadable folder into an empty list instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    {
        if (entry.is_regular_file())
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::string::size_type start = 0;
    // "a\n\nb" gives {"a", "", "b"}, "a\n" gives {"a"}, and "" gives no elements.
    while (start < text.size())
    {
        const auto end = text.find('\n', start);
        if (end == std::string::npos)
        {
            result.push_back(text.substr(start));
            break;
        }
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

std::string answerLines(const std::string& out)
{
    std::string answer;
    for (const std::string& line : lines(out))
    {
        // Every kept line gets a "\n", so "x" without a line end comes back as "x\n".
        if (!line.starts_with("log\t"))
            answer += line + "\n";
    }
    return answer;
}

std::vector<std::string> filesBelow(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
    {
        if (entry.is_regular_file())
            names.push_back(std::filesystem::relative(entry.path(), folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool matches(const std::string& text, const std::string& pattern)
{
    // anchoredPattern requires the whole text to match, not just a part of it.
    const QRegularExpression expression(QRegularExpression::anchoredPattern(QString::fromStdString(pattern)));
    return expression.match(QString::fromStdString(text)).hasMatch();
}

std::string todayUtc()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    // "yyyy-mm-dd" needs 11 bytes with the terminator, so 16 is enough.
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &parts);
    return buffer;
}

} // namespace cli
