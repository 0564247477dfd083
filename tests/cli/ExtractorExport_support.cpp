/*
 * Helpers shared by the extractor tests: they provide a generated data source, run a full export
 * into a bridge's folder, read or rewrite golden files, and pull fields out of the table and
 * header files an export writes. Each test typically gets a data source name first, passes it to
 * runFullExport, then compares parts of the written files with golden files or header records.
 */
#include "cli/ExtractorExport_support.h"

#include "OdbcTestConfiguration.h"

#include <cstdlib>
#include <map>

namespace cli
{

std::string extractorDataSource(const std::string& name, const std::string& extraSql)
{
    // The name keys the data source, so tests that ask for the same name share one generated
    // database; extraSql is applied after generation.
    return fixtures::OdbcTestConfiguration::instance().dataSourceOnce(name, {16, 1}, extraSql);
}

ProcessResult runFullExport(const BridgeProcess& bridge, const std::string& dsn, const std::string& school)
{
    const std::filesystem::path exportFolder = bridge.root() / "export";
    return bridge.run({"run", "--dsn=" + dsn, "--user=tester", "--pwd=secret", "--school=" + school, "--year=2",
                       "--path=" + exportFolder.string(), "--logpath=" + (bridge.root() / "logs").string(), "--demo"});
}

std::string goldenFile(const std::string& family, const std::string& name, const std::string& actual)
{
    const std::string here = __FILE__;
    // The path starts from this source file's own folder, so golden files are found whatever the
    // working directory; the cut at the last '/' assumes '/' separators.
    const std::string path = here.substr(0, here.rfind('/')) + "/golden/" + family + "/" + name;
    // Only the variable's presence is checked, so any value rewrites the file, and the read below
    // then returns actual itself.
    if (std::getenv("TARVEX_UPDATE_GOLDEN") != nullptr)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        writeFile(path, actual);
    }
    return readFile(path);
}

std::vector<std::string> firstFields(const std::string& content)
{
    std::vector<std::string> keys;
    // A line with no tab gives npos from find, so the whole line becomes the key.
    for (const std::string& line : lines(content))
        keys.push_back(line.substr(0, line.find('\t')));
    return keys;
}

std::string headerRecord(const std::string& qde, const std::string& fileName)
{
    const std::vector<std::string> all = lines(qde);
    // Starting at 1 leaves a line to look back to; lines keep their CR, so a match needs it, e.g.
    // "H\tx\r" above "#include \"Students.qef\"\r" gives "H\tx", and no match gives "".
    for (std::size_t i = 1; i < all.size(); ++i)
        if (all[i] == "#include \"" + fileName + "\"\r")
            return all[i - 1].substr(0, all[i - 1].find('\r'));
    return "";
}

} // namespace cli
