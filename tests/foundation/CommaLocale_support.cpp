/*
 * Switches the process to a locale whose decimal point is a comma. Installed candidates are tried
 * first. Only if none fits is de_DE.UTF-8 compiled, once per process, with localedef into a
 * temporary folder and selected through LOCPATH. Each failed attempt returns the process to "C",
 * and the destructor does the same.
 */
#include "foundation/CommaLocale_support.h"

#include "support/TempFolder.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace
{

// Tried in order; the first that both selects and uses a decimal comma is kept.
const char* const kInstalledCandidates[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8",
                                            "nl_NL.UTF-8"};
const char* const kGeneratedName = "de_DE.UTF-8";

bool HasDecimalComma()
{
    return std::strcmp(std::localeconv()->decimal_point, ",") == 0;
}

bool TrySet(const char* name)
{
    // A locale that selects but still uses a dot is undone to "C", so a rejected candidate leaves
    // no change behind.
    if (!std::setlocale(LC_ALL, name))
        return false;
    if (HasDecimalComma())
        return true;
    std::setlocale(LC_ALL, "C");
    return false;
}

// The folder of the locale compiled for this process; removed when the process ends.
class GeneratedLocale
{
public:
    GeneratedLocale()
    {
        try
        {
            m_folder = MakeTempFolder("tarvex-locale");
        }
        catch (const std::exception& error)
        {
            // m_folder stays empty, so the destructor has nothing to remove.
            m_reason = std::string("no temporary folder for localedef: ") + error.what();
            return;
        }
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + m_folder + "/" + kGeneratedName + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            m_reason =
                "localedef could not compile de_DE.UTF-8 (are the locale sources of the locales package "
                "present?)";
    }
    ~GeneratedLocale()
    {
        if (!m_folder.empty())
            RemoveTempFolder(m_folder);
    }
    bool Ready() const { return m_reason.empty(); }
    const std::string& Reason() const { return m_reason; }
    const std::string& Folder() const { return m_folder; }

private:
    std::string m_folder;
    std::string m_reason;
};

} // namespace

CommaLocale::CommaLocale()
{
    for (const char* name : kInstalledCandidates)
        if (TrySet(name))
        {
            m_active = true;
            return;
        }

    // Static, so localedef runs at most once per process, and only when no candidate is installed.
    // The folder goes when the process ends.
    static GeneratedLocale generated;
    if (!generated.Ready())
    {
        m_reason = "no locale with a decimal comma is installed and " + generated.Reason();
        return;
    }
    // glibc reads LOCPATH on every setlocale call, so setting it here is enough.
    setenv("LOCPATH", generated.Folder().c_str(), 1);
    m_active = TrySet(kGeneratedName);
    // The locale is already selected here, so removing LOCPATH only stops later setlocale calls
    // from searching the private folder.
    unsetenv("LOCPATH");
    if (!m_active)
        m_reason = "the locale compiled by localedef could not be selected";
}

CommaLocale::~CommaLocale()
{
    std::setlocale(LC_ALL, "C");
}
