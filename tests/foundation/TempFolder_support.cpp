/*
 * Creates a uniquely named folder under the system's temporary folder and removes it with all its
 * contents, first restoring owner permissions a test may have taken away. The raw file helpers use
 * only the standard library and POSIX.
 */
#include "foundation/TempFolder_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvex-files-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer itself, so pattern then holds the created folder's
    // path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern + "/";
}

TempFolder::~TempFolder()
{
    // Every step reports through error instead of throwing, since a destructor must not throw. A
    // failure stops the permission walk, but remove_all is still tried.
    std::error_code error;
    // Restore write permission that a test took away, so that everything can go.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_directory(error) && !it->is_symlink(error))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
    // The iterator does not visit the top folder itself, so it gets its own call.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(m_path, error);
}

void WriteRawFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadRawFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool RawExists(const std::string& path)
{
    struct stat info;
    // lstat reports on the link itself, so a link whose target is missing still counts as
    // existing.
    return ::lstat(path.c_str(), &info) == 0;
}

bool RunningAsRoot()
{
    return ::geteuid() == 0;
}
