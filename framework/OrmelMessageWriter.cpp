/*
 * Formats each host message as one line of TAB-separated fields and writes it to the writer's
 * output or error channel. Every out method builds a list of fields and passes it to writeLine,
 * which cleans each field, joins them, converts the line to the 8-bit code page and writes it in
 * one call. "missing" lines are the only ones held back: they gather in m_pending without
 * duplicates, and the next outWarning or outError prints them to the error channel first, while
 * clearMessages drops them. setChannels can redirect both streams at any time.
 */
#include "framework/OrmelMessageWriter.h"

#include <memory>

namespace
{
// outList accepts only these kinds of list; any other type is reported as an error instead.
const QString listTypes[] = {QStringLiteral("list"), QStringLiteral("bridgelist"),
                             QStringLiteral("school_list"), QStringLiteral("district_list"),
                             QStringLiteral("year_list")};

// Each field is cleaned by lineField before it is joined, so {"test","db","1","ok"} gives
// "test\tdb\t1\tok". outMissing compares lines built here, so duplicates are detected after
// cleaning.
QString joinFields(const QStringList& fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i)
    {
        if (i > 0)
            line += u'\t';
        line += lineField(fields[i]);
    }
    return line;
}
} // namespace

OrmelMessageWriter::OrmelMessageWriter(OutputChannel& out, OutputChannel& err) : m_out(&out), m_err(&err) {}

OrmelMessageWriter* OrmelMessageWriter::instance()
{
    // A function-local static is made once and destroyed at process exit, and its first call also
    // creates the standard channels.
    static const auto writer = std::make_unique<OrmelMessageWriter>(standardOutput(), standardError());
    return writer.get();
}

void OrmelMessageWriter::setChannels(OutputChannel* out, OutputChannel* err)
{
    // Either channel can be reset alone; a null argument puts back the matching standard stream.
    m_out = out ? out : &standardOutput();
    m_err = err ? err : &standardError();
}

void OrmelMessageWriter::writeLine(OutputChannel& channel, const QStringList& fields)
{
    // The line end is added before the conversion, so the whole record reaches the channel in one
    // write.
    channel.write(toAnsi(joinFields(fields) + u'\n'));
}

void OrmelMessageWriter::flushPending()
{
    // takeFirst empties the list in the order the lines were added and prints each as its own
    // line.
    while (!m_pending.isEmpty())
        m_err->write(toAnsi(m_pending.takeFirst() + u'\n'));
}

void OrmelMessageWriter::outVersion(const QString& alias, const QString& version, const QString& minversion,
                                    const QString& vname, const QString& guide)
{
    writeLine(*m_out, {QStringLiteral("version"), alias, version, minversion, vname, guide});
}

void OrmelMessageWriter::outParams(const QString& paramkey, const QString& type, const QString& paramname,
                                   const QString& help, const QString& defaultValue)
{
    writeLine(*m_out, {QStringLiteral("params"), paramkey, type, paramname, help, defaultValue});
}

void OrmelMessageWriter::outHiddenParam(const QString& paramkey, const QString& paramvalue,
                                        const QString& defaultValue)
{
    writeLine(*m_out, {QStringLiteral("hidden_param"), paramkey, paramvalue, defaultValue});
}

void OrmelMessageWriter::outList(const QString& type, const QString& paramvalue, const QString& displaykey,
                                 const QString& displayname, const QString& defaultValue)
{
    // An unknown type writes nothing to output; the host gets an error line on the error channel
    // instead.
    if (std::find(std::begin(listTypes), std::end(listTypes), type) == std::end(listTypes))
    {
        outError(QStringLiteral("list"), QStringLiteral("List type not set up."));
        return;
    }
    writeLine(*m_out, {type, paramvalue, displaykey, displayname, defaultValue});
}

void OrmelMessageWriter::outTree(const QString& paramvalue, const QString& displaykey,
                                 const QString& parentkey, const QString& displayname,
                                 const QString& defaultValue)
{
    writeLine(*m_out, {QStringLiteral("tree"), paramvalue, displaykey, parentkey, displayname, defaultValue});
}

void OrmelMessageWriter::outHidden(const QString& paramkey, const QString& type, const QString& paramname,
                                   const QString& help, const QString& defaultValue)
{
    writeLine(*m_out, {QStringLiteral("hidden"), paramkey, type, paramname, help, defaultValue});
}

void OrmelMessageWriter::outFile(const QString& paramkey, const QString& extension,
                                 const QString& defaultValue)
{
    writeLine(*m_out, {QStringLiteral("file"), paramkey, extension, defaultValue});
}

void OrmelMessageWriter::outNumber(const QString& paramkey, const QString& extension,
                                   const QString& defaultValue)
{
    writeLine(*m_out, {QStringLiteral("number"), paramkey, extension, defaultValue});
}

void OrmelMessageWriter::outDate(const QString& paramkey, const QString& startdate, const QString& enddate,
                                 const QString& defaultValue)
{
    writeLine(*m_out, {QStringLiteral("date"), paramkey, startdate, enddate, defaultValue});
}

void OrmelMessageWriter::outTest(const QString& success, const QString& group, const QString& message)
{
    // The group comes before the success flag on the line, in a different order from the
    // parameters.
    writeLine(*m_out, {QStringLiteral("test"), group, success, message});
}

void OrmelMessageWriter::outStatus(const QString& success, const QString& date, const QString& message)
{
    writeLine(*m_out, {QStringLiteral("status"), success, date, message});
}

void OrmelMessageWriter::outManage(const QString& success, const QString& message)
{
    writeLine(*m_out, {QStringLiteral("manage"), success, message});
}

void OrmelMessageWriter::outProgress(const QString& progress_type, int progress_total)
{
    // -1 leaves out the total field, e.g. "end_progress" alone, while 10 gives
    // "start_progress\t10".
    if (progress_total == -1)
        writeLine(*m_out, {progress_type});
    else
        writeLine(*m_out, {progress_type, QString::number(progress_total)});
}

void OrmelMessageWriter::outProgress_increment(const QString& progress_message)
{
    // An empty message is left out of the line rather than written as an empty field.
    if (progress_message.isEmpty())
        writeLine(*m_out, {QStringLiteral("inc_progress")});
    else
        writeLine(*m_out, {QStringLiteral("inc_progress"), progress_message});
}

void OrmelMessageWriter::outProgress_warning(const QString& progress_message)
{
    if (progress_message.isEmpty())
        writeLine(*m_out, {QStringLiteral("inc_progress")});
    else
        writeLine(*m_out, {QStringLiteral("warn_progress"), progress_message});
}

void OrmelMessageWriter::outSetting(const QString& setting_type, int setting_total)
{
    // A setting block opens and closes exactly as a progress block does, with the same -1 rule for
    // the total.
    outProgress(setting_type, setting_total);
}

void OrmelMessageWriter::outSetting_increment(const QString& setting_type, const QString& group,
                                              const QString& key, const QString& value)
{
    writeLine(*m_out, {setting_type, group, key, value});
}

void OrmelMessageWriter::outSetting_increment(const QString& setting_type, const QString& group,
                                              const QString& key, const QString& value,
                                              const QString& grouping)
{
    writeLine(*m_out, {setting_type, group, key, value, grouping});
}

void OrmelMessageWriter::outWarning(const QString& key, const QString& message)
{
    // Held missing lines go to the error channel before the warning is written to output, so both
    // streams show them first.
    flushPending();
    writeLine(*m_out, {QStringLiteral("warning"), key, message});
}

void OrmelMessageWriter::outMissing(const QString& paramkey, const QString& message)
{
    const QString line = joinFields({QStringLiteral("missing"), paramkey, message});
    // The same parameter with the same message is printed only once however often it is reported.
    if (!m_pending.contains(line))
        m_pending.append(line);
}

void OrmelMessageWriter::outError(const QString& key, const QString& message)
{
    flushPending();
    writeLine(*m_err, {QStringLiteral("error"), key, message});
}

void OrmelMessageWriter::clearMessages()
{
    m_pending.clear();
}

void OrmelMessageWriter::outText(const QString& text)
{
    // Written without field cleaning and without an added line end; the caller supplies the line
    // breaks.
    m_err->write(toAnsi(text));
}
