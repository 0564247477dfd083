/*
 * Writes lines of separated fields ended by CR LF, optionally into a temporary file that a commit
 * renames onto its target, and reads such a file back one byte at a time. The writing calls share
 * m_lineStart, which decides whether a field is preceded by the separator; EndLine and every open
 * set it back. m_pendingTarget marks writing through a temporary file: it is set only once the
 * file exists, and Discard (run by Open and by the destructor) and CommitTo clear it. Reading goes
 * through ReadByte and StepBack, so SkipSpaces, SkipLine, SkipLineBreaks and ReadToken can each
 * leave the byte that stopped them for the next call.
 */
#include "foundation/XTextFile.h"

#include "foundation/XException.h"
#include "platform/FileSystem.h"
#include "platform/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{

constexpr char CR = '\r';
// Random names drawn before a temporary file gives up.
constexpr int temporaryAttempts = 100;
constexpr char LF = '\n';

bool IsLineBreak(char c) noexcept
{
    return c == CR || c == LF;
}

// TAB and every byte from the blank up. Byte 0xFF is kept too: it is a letter (y diaeresis) in 1252.
bool IsKept(char c) noexcept
{
    // The cast matters where char is signed: bytes 0x80-0xFF would otherwise be negative and
    // compare below the blank.
    const auto byte = static_cast<unsigned char>(c);
    return byte == '\t' || byte >= 0x20;
}

bool Holds(const char* set, char c) noexcept
{
    // strchr also finds the terminating NUL of set, so without the first test a NUL byte would
    // count as a member of every set.
    return c != '\0' && std::strchr(set, c) != nullptr;
}

} // namespace

XTextFile::XTextFile(char separator, const XString& quoteOpeners, const XString& quoteClosers,
                     const XString& special)
    : m_separator(separator), m_quoteOpeners(quoteOpeners), m_quoteClosers(quoteClosers), m_special(special)
{
    // An opener without its closer could never be closed.
    m_quoteOpeners.Truncate(m_quoteClosers.Length());
}

XTextFile::~XTextFile()
{
    Discard();
}

void XTextFile::Open(const XFileSpec& spec, int mode, bool buffered)
{
    // An uncommitted temporary file is removed before the object opens another file.
    Discard();
    XFile::Open(spec, mode, buffered);
    m_lineStart = true;
}

void XTextFile::WriteField(const char* bytes, std::size_t count)
{
    if (!m_lineStart)
        WriteBytes(&m_separator, 1);
    WriteBytes(bytes, count);
    m_lineStart = false;
}

void XTextFile::WriteCleanField(const char* bytes, std::size_t count)
{
    // The separator and the cleaned bytes gather in a chunk that goes out whole: a value of an export row
    // costs one pass and one write into the file's buffer.
    char chunk[256];
    std::size_t used = 0;
    // An empty field still goes out as the separator alone, because the loop below runs at least
    // once.
    if (!m_lineStart)
        chunk[used++] = m_separator;
    m_lineStart = false;
    do
    {
        // Example: 300 bytes after a field: the first pass takes 255 bytes behind the separator
        // and writes 256, and the second pass writes the last 45 from the start of the chunk.
        const std::size_t take = std::min(count, sizeof chunk - used);
        for (std::size_t i = 0; i < take; ++i)
        {
            const char c = bytes[i];
            chunk[used + i] = c == '\t' || c == CR || c == LF ? ' ' : c;
        }
        WriteBytes(chunk, used + take);
        bytes += take;
        count -= take;
        used = 0;
    } while (count > 0);
}

void XTextFile::EndLine()
{
    WriteBytes("\r\n", 2);
    m_lineStart = true;
}

void XTextFile::OpenTemporary(const XFileSpec& target)
{
    if (target.IsFolder())
        XRaiseError(0, "Can't open non-file: %s", target.GetPath());
    Discard();
    // Only a clash with an existing name (EEXIST) is retried, with a fresh random name, up to
    // temporaryAttempts draws; any other failure, or the last clash, is rethrown.
    for (int attempt = 1;; ++attempt)
    {
        XFileSpec temporary = target;
        temporary.SetName(platform::temporaryName(target.GetName()).c_str());
        try
        {
            CreateNew(temporary);
            break;
        }
        catch (const XException&)
        {
            // A name taken already: another draw (a clash is all but impossible).
            if (LastError() != EEXIST || attempt >= temporaryAttempts)
                throw;
        }
    }
    m_lineStart = true;
    // Set only after CreateNew succeeded, so Discard never deletes a file this object did not
    // create.
    m_pendingTarget = std::make_unique<XFileSpec>(target);
}

void XTextFile::CommitTo(bool replace)
{
    if (!m_pendingTarget)
        return;
    const XFileSpec target = *m_pendingTarget;
    try
    {
        // Closed early (perhaps by a failed write): what was written cannot be trusted.
        if (!IsOpen())
            XRaiseError(0, "Error writing to file: %s", Spec().GetPath());
        Close();
        Spec().RenameTo(target, replace);
    }
    catch (...)
    {
        // Any failure removes the temporary file and leaves temporary mode, then the same
        // exception goes on.
        Discard();
        throw;
    }
    // Cleared only after the rename succeeded; a second commit then returns at once.
    m_pendingTarget.reset();
}

int XTextFile::RemoveTemporaries(const XFileSpec& folder) noexcept
{
    int removed = 0;
    platform::removeTemporaries(folder.Path().View(), removed);
    return removed;
}

void XTextFile::Discard() noexcept
{
    if (!m_pendingTarget)
        return;
    // Cleared first, so the object has left temporary mode even when the removal below fails.
    m_pendingTarget.reset();
    try
    {
        try
        {
            // Only XException is caught here, so that Delete still runs after a failed close; the
            // outer handler keeps the method from throwing.
            Close();
        }
        catch (const XException&)
        {
            // A write error does not matter for a file about to be removed.
        }
        Spec().Delete();
    }
    catch (...)
    {
        // Left behind at worst; the next run removes it before it writes.
    }
}

void XTextFile::OpenRead(const XFileSpec& spec)
{
    // SkipLineBreaks adds to this count as it passes line breaks.
    m_line = 0;
    m_quoteOpen = false;
    Open(spec, ModeRead, true);
}

bool XTextFile::ReadByte(char& c)
{
    // ReadBuffered takes the wanted count and gives back the count read, so a short read also
    // returns false.
    if (AtEnd())
        return false;
    std::size_t count = 1;
    ReadBuffered(&c, count);
    return count == 1;
}

int XTextFile::SkipSpaces()
{
    int count = 0;
    char c;
    while (ReadByte(c))
    {
        if (c != ' ')
        {
            StepBack();
            break;
        }
        ++count;
    }
    return count;
}

int XTextFile::SkipLine()
{
    int count = 0;
    char c;
    while (ReadByte(c))
    {
        if (IsLineBreak(c))
        {
            // The break is left unread so that SkipLineBreaks below consumes it and counts the
            // line.
            StepBack();
            break;
        }
        ++count;
    }
    SkipLineBreaks();
    return count;
}

int XTextFile::SkipLineBreaks()
{
    int count = 0;
    char c;
    while (ReadByte(c))
    {
        // A CR followed by LF is one line; a CR followed by any other byte puts that byte back.
        // Example: "\r\n\n\rX" counts 3 lines and leaves X unread.
        if (c == CR)
        {
            char next;
            if (ReadByte(next) && next != LF)
                StepBack();
        }
        else if (c != LF)
        {
            StepBack();
            break;
        }
        ++count;
    }
    m_line += count;
    return count;
}

bool XTextFile::MatchQuote(char c, bool specialAllowed, char& opener, char& closer) const noexcept
{
    const std::size_t index = m_quoteOpeners.Find(c);
    // Find gives the length when c is absent; a NUL byte never opens a quote.
    if (c == '\0' || index == m_quoteOpeners.Length())
        return false;
    if (!specialAllowed && m_special.Find(c) != m_special.Length())
        return false;
    opener = c;
    // The closer stands at the opener's index; the constructor cut the openers to the closers'
    // length, so the index is in range.
    closer = m_quoteClosers.CStr()[index];
    return true;
}

bool XTextFile::PeekIs(char c)
{
    char next;
    if (!ReadByte(next))
        return false;
    StepBack();
    return next == c;
}

bool XTextFile::ReadToken(const char* terminators, XString& token, char& last)
{
    m_quoteOpen = false;
    // When the blank is itself a terminator, a leading blank is not skipped but ends an empty
    // token.
    if (!Holds(terminators, ' '))
        SkipSpaces();
    char c;
    if (!ReadByte(c))
        return false;
    last = c;
    if (IsLineBreak(c))
    {
        // Left unread so that the caller's SkipLineBreaks counts the line.
        StepBack();
        token = "";
        return false;
    }
    if (Holds(terminators, c))
    {
        token = "";
        return true;
    }

    std::string text;
    char opener = 0;
    char closer = 0;
    bool quoted = false;
    if (IsKept(c))
    {
        // Only here may a special byte open a quote; a control byte is neither a quote nor text.
        if (MatchQuote(c, true, opener, closer))
            quoted = true;
        else
            text += c;
    }
    while (ReadByte(c))
    {
        last = c;
        if (IsLineBreak(c))
        {
            StepBack();
            break;
        }
        if (quoted)
        {
            // Neither the opener nor the closer is kept. Example with quote pair '"' and
            // terminator ',': a"b,c"d gives the token ab,cd.
            if (c == closer)
            {
                quoted = false;
                continue;
            }
        }
        else
        {
            if (Holds(terminators, c))
                break;
            if (MatchQuote(c, false, opener, closer))
            {
                quoted = true;
                continue;
            }
        }
        if (IsKept(c))
            text += c;
    }
    m_quoteOpen = quoted;
    token.Assign(text.data(), text.size());
    // The byte stored is the one that ended this token: a terminator, a line break, or the final
    // byte at the end of the file.
    if (m_separator == '\0')
        m_separator = last;
    return true;
}
