/*
 * Writes bytes to the C standard streams, flushing after each write so that the host sees every
 * line at once, and provides the shared helpers that convert text to the 8-bit code page and turn
 * TAB, CR and LF inside a field into blanks.
 */
#include "framework/OutputChannel.h"

#include "platform/CodePage.h"

void StdioChannel::write(std::string_view bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), m_stream);
    std::fflush(m_stream);
}

OutputChannel& standardOutput()
{
    static StdioChannel channel(stdout);
    return channel;
}

OutputChannel& standardError()
{
    static StdioChannel channel(stderr);
    return channel;
}

std::string toAnsi(const QString& text)
{
    // The length passed is the count of UTF-16 code units, the same as the QString size.
    return platform::utf16ToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                     static_cast<size_t>(text.size())));
}

QString lineField(QString text)
{
    for (QChar& c : text)
    {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return text;
}
