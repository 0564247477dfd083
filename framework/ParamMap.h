#pragma once

#include <QMap>
#include <QString>

// The parameter values of one run: key to value text.
using ParamMap = QMap<QString, QString>;

// The run mode: bit 1 the full export, bit 2 the attendance update; -1 both.
using ExtractMode = int;
