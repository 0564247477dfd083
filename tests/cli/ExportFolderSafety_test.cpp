// The export folder kept safe through the real program: the temporary files of killed runs, a second run on
// the same folder, and symbolic links planted under the names of what a run writes.
#include "cli/ExtractorExport_support.h"

#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

using cli::BridgeProcess;
using cli::ProcessResult;
namespace fs = std::filesystem;

namespace
{
// Student 1 (included, "S0001") has a photo that decodes; the generated ones do not.
std::string dataSource()
{
    return cli::extractorDataSource(
        "FileSafety", "UPDATE EA7RECORDS SET PHOTO = " + support::BlobLiteral(support::BmpImage(3, 2)) +
                          " WHERE EA7RECORDSID = 1;\n");
}

// A run into bridge.root()/export that logs there as well; extra gives the mode ("--demo": full export only).
ProcessResult runInto(const BridgeProcess& bridge, const std::vector<std::string>& extra)
{
    std::vector<std::string> args = {"run",
                                     "--dsn=" + dataSource(),
                                     "--user=tester",
                                     "--pwd=secret",
                                     "--school=1",
                                     "--year=2",
                                     "--path=" + (bridge.root() / "export").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return bridge.run(args);
}

std::string logName()
{
    return "Education_Edge-1-" + cli::todayUtc() + ".log";
}

// Every entry below the folder (links not followed) with the content of files and the target of links.
std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
    {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink())
            entries[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            entries[name] = cli::readFile(entry.path());
        else
            entries[name] = "(folder)";
    }
    return entries;
}

// The names whose entries differ between two snapshots (the contents are too long to show).
std::vector<std::string> changedNames(const std::map<std::string, std::string>& before,
                                      const std::map<std::string, std::string>& after)
{
    std::vector<std::string> names;
    for (const auto& [name, content] : after)
    {
        const auto it = before.find(name);
        if (it == before.end() || it->second != content)
            names.push_back(name);
    }
    for (const auto& [name, content] : before)
    {
        if (!after.count(name))
            names.push_back(name + " (gone)");
    }
    return names;
}

// Holds an exclusive lock on a folder as a run of the program does.
class HeldFolderLock
{
public:
    explicit HeldFolderLock(const fs::path& folder) : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY))
    {
        EXPECT_GE(m_fd, 0);
        EXPECT_EQ(::flock(m_fd, LOCK_EX | LOCK_NB), 0);
    }
    ~HeldFolderLock() { release(); }
    HeldFolderLock(const HeldFolderLock&) = delete;
    HeldFolderLock& operator=(const HeldFolderLock&) = delete;
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};
} // namespace

TEST(ExportFolderSafety, aRun_removesTheTemporaryFilesOfKilledRuns_andNothingElse)
{
    BridgeProcess bridge;
    const fs::path exportFolder = bridge.root() / "export";
    const struct
    {
        const char* name;
        bool kept;
    } planted[] = {
        {".Students.qef.partial", false}, // the fixed names of earlier versions
        {".Update 20200101000000.QDW.partial", false},
        {".SchoolConfig.xml.partial", false},
        {".TreatPermission.qef.a1B2c3D4e5F6.partial", false},
        {".Data ExtractorStatus.tmp.Zz9Zz9Zz9Zz9.partial", false},
        {"Extracted Photos/Students/.S0001.jpg.partial", false},
        {"Extracted Photos/Staff/.T0017.jpg.AbCdEf123456.partial", false},
        {"notes.partial", true},
        {".hidden", true},
        {"Students.qef.partial.txt", true},
    };
    for (const auto& entry : planted)
        cli::writeFile(exportFolder / entry.name, "left behind");

    const ProcessResult result = runInto(bridge, {"--demo"});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    for (const auto& entry : planted)
        EXPECT_EQ(fs::exists(exportFolder / entry.name), entry.kept) << entry.name;
    for (const std::string& name : cli::filesBelow(exportFolder))
        EXPECT_TRUE(!name.ends_with(".partial") || name == "notes.partial") << name;
    EXPECT_TRUE(fs::is_regular_file(exportFolder / "Extracted Photos" / "Students" / "S0001.jpg"));
    const std::string log = cli::readFile(exportFolder / logName());
    EXPECT_NE(log.find(": Removed 5 temporary file(s) of an earlier run from the export folder.\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("ExpEngine::WritePhotos: Removed 1 temporary photo file(s) of an earlier run.\r\n"),
              std::string::npos);
}

TEST(ExportFolderSafety, aSecondRunOnAFolderInUse_isRefusedAtOnce_andTouchesNothing)
{
    dataSource();
    BridgeProcess bridge;
    const fs::path exportFolder = bridge.root() / "export";
    // What a first run has in the folder while it runs.
    cli::writeFile(exportFolder / "BridgeStatus.tmp", "2024/01/01 10:00:00\tExtract Running\r\n");
    cli::writeFile(exportFolder / "Data ExtractorStatus.tmp",
                   "2023/12/31 10:00:00\tSucceeded\tSucceeded\r\n");
    cli::writeFile(exportFolder / ".Update 20240101100000.QDW.x1y2z3x1y2z3.partial", "rows so far");
    cli::writeFile(exportFolder / "Students.qef", "1\tS0001\r\n");
    cli::writeFile(exportFolder / logName(), "the first run's log\r\n");
    const std::map<std::string, std::string> before = snapshot(bridge.root());

    HeldFolderLock firstRun(exportFolder);
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{}, {"--logpath=" + (bridge.root() / "logs").string()}, {"--validate=0"}})
    {
        SCOPED_TRACE(extra.empty() ? "" : extra[0]);
        const ProcessResult second = runInto(bridge, extra);
        EXPECT_EQ(second.exitCode, 1);
        EXPECT_EQ(second.err,
                  "error\tfile\tAnother run is using the export folder: " + exportFolder.string() + "\n");
        EXPECT_EQ(cli::answerLines(second.out), "");
        EXPECT_EQ(changedNames(before, snapshot(bridge.root())), std::vector<std::string>{});
    }

    // Once the first run is over, the folder is free again.
    firstRun.release();
    const ProcessResult later = runInto(bridge, {"--validate=0"});
    EXPECT_EQ(later.exitCode, 0) << later.out << later.err;
    EXPECT_EQ(later.err, "");
}

TEST(ExportFolderSafety, plantedLinks_areNeverWrittenThrough)
{
    enum class Target
    {
        File,    // an existing file outside the folder
        Missing, // a name outside the folder that nothing has
        Folder,  // an empty folder outside
    };
    enum class Afterwards
    {
        PlainFile, // the link was replaced by the program's own file
        Link,      // the link was refused and left alone
        Gone,      // the link was removed as a temporary file of a killed run
    };
    const struct
    {
        std::string name;
        Target target;
        int exitCode;
        Afterwards afterwards;
    } cases[] = {
        {"TreatPermission.qef", Target::File, 0, Afterwards::PlainFile},
        {"BridgeStatus.tmp", Target::File, 0, Afterwards::PlainFile},
        {"Data ExtractorStatus.tmp", Target::File, 0, Afterwards::PlainFile},
        {"finished_bridge.tmp", Target::File, 0, Afterwards::PlainFile},
        {"SchoolConfig.xml", Target::Missing, 0, Afterwards::PlainFile},
        // The run logs into the documents folder instead, says so, and copies that log here at its end.
        {logName(), Target::File, 0, Afterwards::PlainFile},
        {".Students.qef.partial", Target::File, 0, Afterwards::Gone},
        {"Extracted Photos/Students/.S0001.jpg.partial", Target::File, 0, Afterwards::Gone},
        {"Extracted Photos", Target::Folder, 1, Afterwards::Link},
        {"Extracted Photos/Students", Target::Folder, 1, Afterwards::Link},
        {"Attendance", Target::Folder, 1, Afterwards::Link},
        // The clean-up of a first run deletes the cache, which removes the link itself.
        {"Attendance/Attendance.db", Target::Missing, 0, Afterwards::PlainFile},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        BridgeProcess bridge;
        const fs::path exportFolder = bridge.root() / "export";
        const fs::path link = exportFolder / c.name;
        const fs::path outside = bridge.root() / "outside";
        fs::create_directories(link.parent_path());
        if (c.target == Target::File)
            cli::writeFile(outside, "outside the folder\n");
        if (c.target == Target::Folder)
            fs::create_directories(outside);
        fs::create_symlink(outside, link);

        const ProcessResult result = runInto(bridge, {});
        EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
        switch (c.target)
        {
        case Target::File:
            EXPECT_EQ(cli::readFile(outside), "outside the folder\n");
            break;
        case Target::Missing:
            EXPECT_FALSE(fs::exists(fs::symlink_status(outside)));
            break;
        case Target::Folder:
            EXPECT_TRUE(fs::is_empty(outside));
            break;
        }
        const fs::file_status status = fs::symlink_status(link);
        EXPECT_EQ(fs::is_regular_file(status), c.afterwards == Afterwards::PlainFile);
        EXPECT_EQ(fs::is_symlink(status), c.afterwards == Afterwards::Link);
        if (c.name == logName())
        {
            EXPECT_NE(result.err.find("error\tLog File Error\tCould not write to: "), std::string::npos)
                << result.err;
        }
        if (c.exitCode != 0)
        {
            EXPECT_NE(result.out.find("Refused a symbolic link in place of a folder: " + link.string() + "/"),
                      std::string::npos)
                << result.out;
        }
    }
}
