/*
 * Builds parameter records and lets a repeat registration refresh their descriptive fields.
 */
#include "framework/AppParam.h"

// The prerequisite map starts with the empty key, so prerequisiteKeys is never empty.
AppParam::AppParam(const QString& key, const QString& name, const QString& group, const QString& type,
                   const QString& help, const QString& defaultValue)
    : m_key(key), m_name(name), m_group(group), m_type(type), m_help(help),
      m_defaultValue(defaultValue), m_prerequisites{{QString(), QString()}}
{
}

void AppParam::update(const QString& name, const QString& group, const QString& type, const QString& help)
{
    m_name = name;
    m_group = group;
    m_type = type;
    m_help = help;
}
