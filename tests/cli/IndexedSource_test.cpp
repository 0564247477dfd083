// The export over a source database indexed as a production schema: the same rows in every table file, in
// whatever order the plans give them (the export orders no file completely).
#include "cli/ExtractorExport_support.h"

#include "OdbcTestConfiguration.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

// Sorting the lines makes the comparison ignore row order while still counting duplicate rows.
std::vector<std::string> sortedLines(const std::string& content)
{
    std::vector<std::string> all = cli::lines(content);
    std::sort(all.begin(), all.end());
    return all;
}

} // namespace

TEST(IndexedSourceRun, everyTableFile_holdsTheSameRowsAsWithoutIndexes)
{
    fixtures::OdbcTestConfiguration::instance().generateDataSource("IndexedSource", {16, 1, true});
    cli::BridgeProcess plainRun;
    cli::BridgeProcess indexedRun;
    // Each run has its own BridgeProcess and so its own export folder to compare.
    const cli::ProcessResult plain = cli::runFullExport(plainRun, cli::extractorDataSource("IndexedSourcePlain"));
    ASSERT_EQ(plain.exitCode, 0) << plain.out << plain.err;
    const cli::ProcessResult result = cli::runFullExport(indexedRun, "IndexedSource");
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    // Walks the plain run's .qef files and looks each one up by name in the indexed run's export
    // folder.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(plainRun.root() / "export"))
    {
        if (entry.path().extension() != ".qef")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        const std::filesystem::path other = indexedRun.root() / "export" / entry.path().filename();
        ASSERT_TRUE(std::filesystem::exists(other));
        EXPECT_EQ(sortedLines(cli::readFile(other)), sortedLines(cli::readFile(entry.path())));
    }
    // More than forty table files must have been compared, so an empty or broken plain export
    // cannot pass.
    EXPECT_GT(files, 40);
    const auto count = [](const std::filesystem::path& folder) {
        return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
    };
    // Counts every entry, not only .qef files, so the indexed run may have no extra or missing
    // file of any kind.
    EXPECT_EQ(count(indexedRun.root() / "export"), count(plainRun.root() / "export"));
}
