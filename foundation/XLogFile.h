#pragma once

#include "foundation/XFileSpec.h"
#include "foundation/XLog.h"
#include "foundation/XString.h"

#include <memory>

class XTextFile;

// A log written to a file. Until Start the records go to standard output; Start writes the file anew
// (header, date and time, system name), and each later record is appended to it, opening and closing
// the file each time so that a crash loses nothing. A file that cannot be written is replaced by one
// with a date-time stamp in its name, which begins with the reason. Building and destroying one touches
// no file.
class XLogFile : public XLog
{
public:
    explicit XLogFile(int minimumLevel = Info, int throwLevel = Fatal) noexcept;
    ~XLogFile() override;

    void SetSpec(const XFileSpec& spec) { m_spec = spec; }
    const XFileSpec& Spec() const noexcept { return m_spec; }
    void SetHeader(const XString& header) { m_header = header; }
    // A disabled log writes nothing anywhere.
    void SetDisabled(bool disabled) noexcept { m_disabled = disabled; }

    void Start() override;
    // Drops the file in use; the next records go to standard output again.
    void Close() override;
    // A file name is set.
    bool IsOpen() const override { return !m_spec.IsEmpty(); }
    void Write(int level, const char* text) override;

    // The name with "-YYYYMMDDHHNNSS" of the current time before its extension.
    static XFileSpec StampedSpec(const XFileSpec& spec);

private:
    // Opens the log file with mode; when that fails, switches to the stamped name and writes the
    // reason there first, prefixed with caller.
    void OpenWithFallback(int mode, const char* caller);

    bool m_disabled = false;
    XFileSpec m_spec;
    XString m_header;
    std::unique_ptr<XTextFile> m_file;
};

// The process-wide log of the library: levels Info and Fatal, no file until someone starts it. Built on
// first use; nothing in the program logs through it.
XLogFile& XProcessLog();

// The name of the operating system for log headers: "Linux" and the kernel release.
XString XGetOSName();
// The kernel's version (its release, as uname gives it), read on the first call and kept; empty when the
// system does not say.
const XString& XGetOSVersion();
