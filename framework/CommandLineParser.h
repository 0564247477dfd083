#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Turns the argument vector into values: one required positional argument (the command word), switches
// ("--name") and value options ("--name=value", "--name value" or "--name" alone for the default). Names are
// case-sensitive. Every problem is a Qt warning and makes parse() return false; a lone "--" ends the process
// with status 2. The caller's target variables must outlive parse().
class CommandLineParser
{
public:
    enum class Kind
    {
        Switch,
        Option,
        Argument,
    };

    struct Entry
    {
        Kind kind = Kind::Switch;
        char shortLetter = 0;
        QString longName;
        bool* flag = nullptr;
        QString* text = nullptr;
        QString defaultValue;
    };

    CommandLineParser(int argc, const char* const* argv);

    // Registers the positional argument; the target becomes the null text.
    void addArgument(const QString& name, QString* target);
    // The target becomes false.
    void addSwitch(const QString& name, bool* target);
    // The target becomes the null text; the default is what "--name" without a value stores.
    void addOption(const QString& name, QString* target, const QString& defaultValue);
    void addOption(char shortLetter, const QString& name, QString* target, const QString& defaultValue);

    bool parse();

    // The file name of the first argument.
    QString appName() const { return m_appName; }
    QStringList arguments() const { return m_arguments; }

    // How "--" ends the process; the default calls std::exit.
    void setExitHandler(std::function<void(int)> handler) { m_exit = std::move(handler); }

    // Whether the parser takes the token as a plain argument (a command word or an option's value).
    static bool isPlainArgument(const QString& token);

private:
    const Entry* findLong(const QString& name) const;
    const Entry* findShort(QChar letter) const;

    std::vector<Entry> m_entries;
    QStringList m_arguments;
    QString m_appName;
    Entry m_positional;
    int m_positionalCount = 0;
    std::function<void(int)> m_exit;
};
