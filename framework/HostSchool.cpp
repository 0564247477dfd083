/*
 * Scans the attributes from last to first, so the final one with that local name is returned.
 */
#include "framework/HostSchool.h"

QString HostSchool::attribute(QStringView name) const
{
    for (auto it = m_attributes.crbegin(); it != m_attributes.crend(); ++it)
    {
        if (it->name() == name)
            return it->value().toString();
    }
    return QString();
}
