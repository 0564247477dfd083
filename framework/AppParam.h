#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// One registered parameter: the key the host passes, its page group, display name, type, help and default.
class AppParam
{
public:
    AppParam(const QString& key, const QString& name, const QString& group, const QString& type,
             const QString& help, const QString& defaultValue);

    QString key() const { return m_key; }
    QString name() const { return m_name; }
    QString group() const { return m_group; }
    QString type() const { return m_type; }
    QString help() const { return m_help; }
    QString defaultValue() const { return m_defaultValue; }

    // A second registration in the same group replaces all but the key and the default.
    void update(const QString& name, const QString& group, const QString& type, const QString& help);

    // Keys of the parameters whose choice this parameter's pick list depends on, in key order (the empty key
    // is always among them).
    QStringList prerequisiteKeys() const { return m_prerequisites.keys(); }
    void addPrerequisite(const QString& prerequisiteKey)
    {
        m_prerequisites.insert(prerequisiteKey, QString());
    }
    QStringList extraValues() const { return m_extraValues; }
    // The extensions, limits or dates that "params" sends for a "file", "number" or "date" parameter.
    void setExtraValues(const QStringList& values) { m_extraValues = values; }

private:
    QString m_key;
    QString m_name;
    QString m_group;
    QString m_type;
    QString m_help;
    QString m_defaultValue;
    QMap<QString, QString> m_prerequisites;
    QStringList m_extraValues;
};
