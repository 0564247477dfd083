#pragma once

#include <QString>

#include <cstdio>
#include <string>
#include <string_view>

// One byte stream that receives whole lines: the host reads standard output and standard error line by line,
// so every line is written in one call and flushed at once.
class OutputChannel
{
public:
    virtual ~OutputChannel() = default;

    // Writes the bytes as they are (the caller adds the line end) and flushes.
    virtual void write(std::string_view bytes) = 0;
};

// A channel over a C stream (standard output or standard error).
class StdioChannel : public OutputChannel
{
public:
    explicit StdioChannel(std::FILE* stream) : m_stream(stream) {}
    void write(std::string_view bytes) override;

private:
    std::FILE* m_stream;
};

// A channel that keeps what it receives, for callers that want the text instead of a stream.
class BufferChannel : public OutputChannel
{
public:
    void write(std::string_view bytes) override { m_data.append(bytes); }
    const std::string& data() const { return m_data; }
    void clear() { m_data.clear(); }

private:
    std::string m_data;
};

// The process's standard output and standard error channels.
OutputChannel& standardOutput();
OutputChannel& standardError();

// Text in the system's 8-bit code page (Windows-1252), as every host line, console line and log line is
// written.
std::string toAnsi(const QString& text);

// A field of a line-oriented record: TAB, CR and LF become blanks so that the field cannot split the record.
QString lineField(QString text);
