// A whole table of the synthetic source database written through the query model, OpenTable and the
// table writer, as an extractor writes one.
#include "DataAccessTask_support.h"

#include "foundation/XTextFile.h"

#include <gtest/gtest.h>

namespace
{

// The golden folder sits beside this source file. It is found by cutting __FILE__ at its last '/'.
const std::string kGoldenFolder = std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) + "/golden/";

} // namespace

// Joins the students and records tables on EA7RECORDSID, orders by student ID, and writes the rows
// to Students.qef. WriteTable reports 40 rows, the source database's student count. The output
// must match the golden file byte for byte.
TEST(DataAccessTableFile, StudentsTable_matchesTheGoldenFile)
{
    TempFolder folder("tarvex-students");
    DataAccessTask task; // the engine's options: existence checks on
    // With both quoting options on, each table and field name appears in double quotes in the
    // logged SELECT.
    task.m_quoteFieldNames = true;
    task.m_quoteTableNames = true;
    task.SetQDEFolder(QString::fromStdString(folder.Path()));
    task.Connect(SourceConnectionString());

    task.BeginTable("Students", "Students.qef", 0);
    ODBCTable* students = task.AddTable("EA7STUDENTS", "S", true);
    ODBCTable* records = task.AddTable("EA7RECORDS", "R", true);
    ODBCField* id = task.AddOutputField(students, "EA7STUDENTSID", task.Getter(&DataAccessBase::GetString), "StdRef",
                                        true);
    task.AddOutputField(records, "USERDEFINEDID", task.Getter(&DataAccessBase::GetString), "StdID", true);
    task.AddOutputField(records, "LASTNAME", task.Getter(&DataAccessBase::GetString), "StdLastName", true);
    task.AddOutputField(records, "FIRSTNAME", task.Getter(&DataAccessBase::GetString), "StdFirstName", true);
    task.AddOutputField(records, "BIRTHDATE", task.Getter(&DataAccessBase::GetDate), "StdBirthDate", true);
    task.AddOutputField(students, "CARPERMISSION", task.Getter(&DataAccessBase::GetYesNo), "StdCarPermission", true);
    task.AddOutputField(students, "DORMITORY", task.Getter(&DataAccessBase::GetStringOneLine), "StdDorm", true);
    task.AddOutputField(students, "ROOMPHONENUMBER", task.Getter(&DataAccessBase::GetString), "StdRoomPhone", true);
    // A column the source lacks drops out of the file.
    task.AddOutputField(students, "NOSUCHCOLUMN", task.Getter(&DataAccessBase::GetString), "StdMissing", false);
    // Becomes the WHERE clause S."EA7RECORDSID" = R."EA7RECORDSID" of the logged query.
    task.AddCondition("AND", task.AddConditionField(students, "EA7RECORDSID"), "=",
                      task.AddConditionField(records, "EA7RECORDSID"));
    task.AddOrder(id);
    // Drops the log so far, so Messages below holds only this table's lines and its last entry is
    // the finish message.
    task.ClearOutput();

    EXPECT_EQ(task.WriteTable(nullptr, ""), 40);
    task.EndTable();

    const std::vector<std::string> messages = task.Messages();
    // The logged SELECT has no NOSUCHCOLUMN field, and each table carries WITH (NOLOCK).
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "SELECT S.\"EA7STUDENTSID\", R.\"USERDEFINEDID\", R.\"LASTNAME\", R.\"FIRSTNAME\", "
                        "R.\"BIRTHDATE\", S.\"CARPERMISSION\", S.\"DORMITORY\", S.\"ROOMPHONENUMBER\" FROM "
                        "\"EA7STUDENTS\" S WITH (NOLOCK) , \"EA7RECORDS\" R WITH (NOLOCK)   WHERE S.\"EA7RECORDSID\" "
                        "= R.\"EA7RECORDSID\" ORDER BY S.\"EA7STUDENTSID\""),
              messages.end());
    EXPECT_EQ(messages.back(), "Finished Students table/query.");
    EXPECT_EQ(ReadRawFile(folder / "Students.qef"), ReadRawFile(kGoldenFolder + "Students.qef"));
    ASSERT_EQ(task.Headers().Count(), 1u);
}

namespace
{
// A task whose export folder holds an older Treat.qef.
struct TableFileTest : ::testing::Test
{
    // Members initialise in declaration order, so the folder exists before the task and before
    // SetUp writes the older file into it.
    TempFolder folder{"tarvex-tablefile"};
    DataAccessTask task;
    // The older text is longer than the new line, so any bytes left over from it would show in the
    // ended file.
    const std::string older = "an older, longer file\r\n";

    void SetUp() override
    {
        WriteRawFile(folder / "Treat.qef", older);
        task.SetQDEFolder(QString::fromStdString(folder.Path()));
    }
};
} // namespace

// While the file is open, the older content stays readable under Treat.qef. EndTableFile replaces
// it, leaves no other file in the folder, logs the finish line and records the table title.
TEST_F(TableFileTest, isOpenedInTheExportFolderAndEndsLikeATable)
{
    XTextFile file('\t');
    task.BeginTableFile(file, "Treat Permission", "Treat.qef");
    file.WriteField("Yes");
    file.WriteField("1");
    file.EndLine();
    file.Flush();
    // Until the table ends (a run killed here) the older file is whole under its name.
    EXPECT_EQ(ReadRawFile(folder / "Treat.qef"), older);
    task.EndTableFile(file);
    EXPECT_EQ(ReadRawFile(folder / "Treat.qef"), "Yes\t1\r\n");
    EXPECT_EQ(FileNames(folder.Path()), std::vector<std::string>{"Treat.qef"});
    EXPECT_EQ(task.Messages().back(), "Finished Treat Permission table/query.");
    EXPECT_EQ(task.GetTableTitle(), "Treat Permission");
}

// The file leaves scope without EndTableFile. The older content stays, and the folder holds
// nothing else.
TEST_F(TableFileTest, abandonedBeforeItsEnd_leavesTheOlderFile)
{
    {
        XTextFile file('\t');
        task.BeginTableFile(file, "Treat Permission", "Treat.qef");
        file.WriteField("half");
    }
    EXPECT_EQ(ReadRawFile(folder / "Treat.qef"), older);
    EXPECT_EQ(FileNames(folder.Path()), std::vector<std::string>{"Treat.qef"});
}
