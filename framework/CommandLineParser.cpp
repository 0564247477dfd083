/*
 * Parses the process's arguments into variables the caller owns. Each registration stores a target
 * pointer and resets that target, and parse then writes switches, option values and one positional
 * argument into those targets. Options are found by long name or by short letter. An option takes
 * the following plain token as its value, or its default when none follows. Failures are reported
 * as Qt warnings with a false return, while a bare "--" calls the exit hook with status 2.
 */
#include "framework/CommandLineParser.h"

#include <QFileInfo>
#include <QtGlobal>

#include <cstdlib>
#include <deque>
#include <optional>

namespace
{
void warn(const QString& text)
{
    qWarning("%s", qUtf8Printable(text));
}
} // namespace

// The exit hook ends the process. Of argv, the first entry supplies only the program's file name,
// and the rest become the argument list.
CommandLineParser::CommandLineParser(int argc, const char* const* argv)
    : m_exit([](int status) { std::exit(status); })
{
    if (argc <= 0)
        return;
    m_appName = QFileInfo(QString::fromUtf8(argv[0])).fileName();
    for (int i = 1; i < argc; ++i)
        m_arguments.append(QString::fromUtf8(argv[i]));
}

void CommandLineParser::addArgument(const QString& name, QString* target)
{
    // There is a single positional slot: a later call replaces the earlier entry, but the count
    // still rises. The target is reset to a null string, which parse reads as "not yet given".
    m_positional = Entry{Kind::Argument, 0, name, nullptr, target, QString()};
    ++m_positionalCount;
    *target = QString();
}

void CommandLineParser::addSwitch(const QString& name, bool* target)
{
    m_entries.push_back(Entry{Kind::Switch, 0, name, target, nullptr, QString()});
    *target = false;
}

void CommandLineParser::addOption(const QString& name, QString* target, const QString& defaultValue)
{
    addOption(0, name, target, defaultValue);
}

void CommandLineParser::addOption(char shortLetter, const QString& name, QString* target,
                                  const QString& defaultValue)
{
    m_entries.push_back(Entry{Kind::Option, shortLetter, name, nullptr, target, defaultValue});
    *target = QString();
}

const CommandLineParser::Entry* CommandLineParser::findLong(const QString& name) const
{
    for (const Entry& entry : m_entries)
    {
        if (entry.longName == name)
            return &entry;
    }
    return nullptr;
}

const CommandLineParser::Entry* CommandLineParser::findShort(QChar letter) const
{
    for (const Entry& entry : m_entries)
    {
        if (entry.shortLetter != 0 && QChar::fromLatin1(entry.shortLetter) == letter)
            return &entry;
    }
    return nullptr;
}

bool CommandLineParser::isPlainArgument(const QString& token)
{
    // A lone "-" counts as a plain argument, as does any token that does not start with a dash.
    return token.size() == 1 || !token.startsWith(u'-');
}

bool CommandLineParser::parse()
{
    // Tokens in command-line order; a token put back is the very next one taken.
    std::deque<QString> pending(m_arguments.cbegin(), m_arguments.cend());
    const Entry* awaiting = nullptr;

    while (true)
    {
        const bool atEnd = pending.empty();
        std::optional<QString> plain;
        const Entry* entry = nullptr;
        if (!atEnd)
        {
            const QString token = pending.front();
            pending.pop_front();
            if (token.startsWith(QStringLiteral("--")))
            {
                // For example, "--log=off" leaves the name "log" and puts "off" back as the next
                // token taken, which then fills the option as its value.
                QString name = token.mid(2);
                if (name.isEmpty())
                {
                    warn(QStringLiteral("'--' feature not supported, yet"));
                    m_exit(2);
                    return false;
                }
                const qsizetype eq = name.indexOf(u'=');
                if (eq >= 0)
                {
                    pending.push_front(name.mid(eq + 1));
                    name.truncate(eq);
                }
                entry = findLong(name);
                if (!entry)
                {
                    warn(QStringLiteral("Unknown option --") + name);
                    return false;
                }
            }
            else if (isPlainArgument(token))
            {
                plain = token;
            }
            else
            {
                // For "-ofile" the letter o is looked up and "file" goes back to be taken next, so
                // it becomes the value if o is an option.
                const QChar letter = token[1];
                if (token.size() > 2)
                    pending.push_front(token.mid(2));
                entry = findShort(letter);
                if (!entry)
                {
                    warn(QStringLiteral("Unknown option -") + letter);
                    return false;
                }
            }
        }

        // An option waiting for a value takes the current plain token; anything else, including
        // the end of input, gives the option its default instead.
        if (awaiting)
        {
            if (plain)
            {
                *awaiting->text = *plain;
                awaiting = nullptr;
                continue;
            }
            *awaiting->text = awaiting->defaultValue;
            awaiting = nullptr;
            if (atEnd)
                break;
            // The token is taken again in the start state; its "=value" part, if any, is already pending.
        }

        if (atEnd)
            break;
        if (plain)
        {
            // Plain tokens are ignored when no positional argument was registered; otherwise the
            // first one fills it and a second one is an error.
            if (m_positionalCount == 0)
                continue;
            if (m_positional.text->isNull())
            {
                *m_positional.text = *plain;
                continue;
            }
            warn(QStringLiteral("Too many arguments --") + *plain);
            return false;
        }
        if (entry->kind == Kind::Switch)
            *entry->flag = true;
        else
            awaiting = entry;
    }

    // A registered positional argument is required: if its target is still null after parsing, it
    // was never given.
    if (m_positionalCount > 0 && m_positional.text->isNull())
    {
        warn(QStringLiteral("Lacking required argument"));
        return false;
    }
    return true;
}
