#pragma once

#include <QString>
#include <QStringView>
#include <QXmlStreamAttributes>

// One school element of the host's configuration file, as "defaults" hands it to the per-school hook.
class HostSchool
{
public:
    explicit HostSchool(QXmlStreamAttributes attributes) : m_attributes(std::move(attributes)) {}

    // The value of the attribute with that local name (any namespace prefix), empty when there is none. Where
    // prefixes repeat a name the last one in the element wins, as the file has always been read.
    QString attribute(QStringView name) const;

private:
    QXmlStreamAttributes m_attributes;
};
