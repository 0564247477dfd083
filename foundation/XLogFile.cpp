/*
 * Sends log records to standard output until Start, then to a file that is reopened in append mode
 * for each record. OpenWithFallback is the only place that opens the file. When opening fails
 * there, m_spec moves to a stamped name for good, so later records follow it. A non-null m_file
 * marks a started log, and Write checks it to choose between file and console.
 */
#include "foundation/XLogFile.h"

#include "foundation/XDateTime.h"
#include "foundation/XException.h"
#include "foundation/XTextFile.h"

#include <cstdio>
#include <cstring>
#include <sys/utsname.h>

const XString& XGetOSVersion()
{
    // Built once by the static initializer, so uname runs only on the first call.
    static const XString version = []
    {
        utsname name{};
        return uname(&name) == 0 ? XString(name.release) : XString();
    }();
    return version;
}

XString XGetOSName()
{
    const XString& version = XGetOSVersion();
    return version.IsEmpty() ? XString("Unknown") : XString("Linux ") + version;
}

XLogFile& XProcessLog()
{
    static XLogFile log(XLog::Info, XLog::Fatal);
    return log;
}

XLogFile::XLogFile(int minimumLevel, int throwLevel) noexcept : XLog(minimumLevel, throwLevel) {}

// Defined here because XTextFile is only declared in the header and unique_ptr needs the full type
// to delete it.
XLogFile::~XLogFile() = default;

XFileSpec XLogFile::StampedSpec(const XFileSpec& spec)
{
    XDateTime now;
    now.SetNow();
    const XString name = spec.GetName() ? spec.GetName() : "";
    const char* extension = spec.GetExtension();
    // The extra 1 covers the dot: "run.log" with extension "log" gives stem 3, so the stamp goes
    // between "run" and ".log".
    const std::size_t stem = extension ? name.Length() - std::strlen(extension) - 1 : name.Length();
    XFileSpec stamped = spec;
    stamped.SetName(name.Left(stem) + "-" + now.Format("YYYYMMDDHHNNSS") + name.Mid(stem));
    return stamped;
}

void XLogFile::OpenWithFallback(int mode, const char* caller)
{
    try
    {
        m_file->Open(m_spec, mode);
        return;
    }
    catch (const XException& error)
    {
        // A folder spec has no name to stamp, so the error goes back to the caller.
        if (m_spec.IsFolder())
            throw;
        m_spec = StampedSpec(m_spec);
        m_file->Open(m_spec, mode);
        m_file->Write(caller);
        m_file->Write(error.what());
        m_file->Write("\r\n");
    }
}

void XLogFile::Start()
{
    Close();
    m_file = std::make_unique<XTextFile>('\t');
    OpenWithFallback(XFile::ModeWrite, "XLogFile::Start(): ");
    XDateTime now;
    now.SetNow();
    m_file->Write(m_header);
    m_file->Write("\r\n");
    m_file->Write(now.Format("WWW, MMM DD, YYYY: HH:NN:SS AA"));
    m_file->Write("\r\n");
    m_file->Write("OS: ");
    m_file->Write(XGetOSName());
    m_file->Write("\r\n\r\n");
    m_file->Close();
}

void XLogFile::Close()
{
    m_file.reset();
}

void XLogFile::Write(int level, const char* text)
{
    if (m_disabled)
        return;
    if (!m_file)
    {
        // Note records print bare; other records carry their level name, padded to seven
        // characters.
        if (level == Note)
            std::printf("%s\n", text);
        else
            std::printf("[%-7s] %s\n", LevelName(level), text);
        std::fflush(stdout);
        return;
    }
    OpenWithFallback(XFile::ModeWrite | XFile::ModeAppend, "XLogFile::Write(): ");
    m_file->Write(text);
    m_file->Write("\r\n");
    m_file->Close();
}
