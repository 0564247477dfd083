/*
 * Test helpers that create and delete scratch folders and read, write and inspect files directly,
 * without going through the code under test. TempFolder wraps MakeTempFolder and RemoveTempFolder,
 * so each test's folder is made when the object is built and removed when it is destroyed.
 */
#include "support/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

std::string MakeTempFolder(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the XXXXXX in place and creates the folder, so the buffer returned by
    // data() must be writable.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder from " + pattern);
    return pattern;
}

void RemoveTempFolder(const std::string& path)
{
    std::error_code error;
    // Owner rwx is added to each real folder first, so that remove_all can delete entries inside
    // folders a test made read-only; links to folders are skipped so that their targets keep their
    // permissions.
    for (auto it = std::filesystem::recursive_directory_iterator(path, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_directory(error) && !it->is_symlink(error))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 error);
    std::filesystem::remove_all(path, error);
}

// The trailing slash lets operator/ simply append a relative name.
TempFolder::TempFolder(const std::string& prefix) : m_path(MakeTempFolder(prefix) + "/") {}

TempFolder::~TempFolder()
{
    RemoveTempFolder(m_path);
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
    // lstat, not stat, so a link whose target is gone still counts as present.
    return ::lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> FileNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool RunningAsRoot()
{
    return ::geteuid() == 0;
}
