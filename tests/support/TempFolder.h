#pragma once

#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, named <prefix>-XXXXXX; throws when it cannot be made.
// The path has no trailing "/".
std::string MakeTempFolder(const std::string& prefix);
// Removes a folder with everything in it. Links are removed, never followed; write permission that a test
// took away is restored first. Errors are ignored: a folder left in /tmp is no reason to fail a test.
void RemoveTempFolder(const std::string& path);

// A fresh temporary folder, removed with everything in it when the object goes.
class TempFolder
{
public:
    explicit TempFolder(const std::string& prefix = "tarvex-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's path, ending with "/". ASCII (the system's temporary folder), so the same bytes in 1252
    // and in UTF-8.
    const std::string& Path() const { return m_path; }
    // Path() + relative.
    std::string operator/(const std::string& relative) const { return m_path + relative; }

private:
    std::string m_path;
};

// Raw file helpers that bypass the classes under test.
void WriteRawFile(const std::string& path, const std::string& content);
std::string ReadRawFile(const std::string& path);
bool RawExists(const std::string& path);
// The names of every entry of a folder (hidden ones and links too), sorted; empty when it cannot be read.
std::vector<std::string> FileNames(const std::string& folder);
// Running as root defeats permission checks, so tests that rely on them skip.
bool RunningAsRoot();
