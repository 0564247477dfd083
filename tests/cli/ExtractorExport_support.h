#pragma once

#include "cli/BridgeProcess_support.h"

#include <string>
#include <vector>

// A full export of the real program over a small generated database, for the extractor families' tests.
namespace cli
{

// A sixteen-student database under its own data source name, generated once per test program; the SQL runs on
// it after generation.
std::string extractorDataSource(const std::string& name, const std::string& extraSql = "");

// Runs "run ... --demo" for the school and year 2 into bridge.root()/export; returns the result.
ProcessResult runFullExport(const BridgeProcess& bridge, const std::string& dsn, const std::string& school = "1");

// The golden file tests/cli/golden/<family>/<name>. With TARVEX_UPDATE_GOLDEN set, actual replaces it first.
std::string goldenFile(const std::string& family, const std::string& name, const std::string& actual);

// The first field of every line of a table file.
std::vector<std::string> firstFields(const std::string& content);

// The header record of a table file in the header file: the line before its include line, without the CR.
std::string headerRecord(const std::string& qde, const std::string& fileName);

} // namespace cli
