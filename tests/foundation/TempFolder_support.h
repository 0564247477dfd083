#pragma once

#include <string>

// A fresh folder under the system's temporary folder, removed with everything in it (links are removed,
// never followed) when the object goes.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's path, ending with "/".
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
// Running as root defeats permission checks, so tests that rely on them skip.
bool RunningAsRoot();
