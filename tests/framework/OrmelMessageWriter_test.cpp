/*
 * These tests check OrmelMessageWriter on its own. Each case builds a writer over two fresh buffer
 * channels, makes one call and compares the exact bytes on out and err. Lines are tab-separated,
 * end in LF and are encoded in Windows-1252. Missing-parameter lines are held back and reach err
 * only when a warning or error flushes them. Clearing the writer, or destroying it, discards
 * anything still held.
 */
#include "framework/OrmelMessageWriter.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// One table entry: a label for SCOPED_TRACE, the call to make, and the exact text expected on each
// channel.
struct WriterCase
{
    const char* name;
    std::function<void(OrmelMessageWriter&)> send;
    std::string out;
    std::string err;
};

// Passed as a last field, the empty text still leaves a trailing tab, as the params, list, file,
// number and date lines show.
const QString e; // the empty text

// Worked outcomes from the table. A count of -1 drops the count and its tab ("end_progress"). An
// empty increment prints a bare "inc_progress". An empty progress warning also becomes
// "inc_progress". A list type the writer does not know ("tree") puts an error on err and nothing
// on out. Text is encoded so that é is 0xE9 and € is 0x80.
const WriterCase cases[] = {
    {"version",
     [](auto& w)
     {
         // Fields go out in argument order after the "version" tag.
         w.outVersion("tarvex_de", "3.2.2.0", "2.00.0046", "Education Edge (Data Extractor)",
                      "/x/help/SMSGuide.pdf");
     },
     "version\ttarvex_de\t3.2.2.0\t2.00.0046\tEducation Edge (Data Extractor)\t/x/help/SMSGuide.pdf\n", ""},
    {"params keeps a trailing empty field",
     [](auto& w) { w.outParams("dsn", "edit", "ODBC DSN", "Name of DSN", e); },
     "params\tdsn\tedit\tODBC DSN\tName of DSN\t\n", ""},
    {"hidden param", [](auto& w) { w.outHiddenParam("k", "v", "d"); }, "hidden_param\tk\tv\td\n", ""},
    {"list", [](auto& w) { w.outList("school_list", "school", "1", "Elementary (1)", e); },
     "school_list\tschool\t1\tElementary (1)\t\n", ""},
    {"unknown list type", [](auto& w) { w.outList("tree", "school", "1", "x", e); }, "",
     "error\tlist\tList type not set up.\n"},
    {"tree", [](auto& w) { w.outTree("a", "b", "c", "d", "f"); }, "tree\ta\tb\tc\td\tf\n", ""},
    {"hidden", [](auto& w) { w.outHidden("a", "b", "c", "d", "f"); }, "hidden\ta\tb\tc\td\tf\n", ""},
    {"file", [](auto& w) { w.outFile("k", "*.dat", e); }, "file\tk\t*.dat\t\n", ""},
    {"number", [](auto& w) { w.outNumber("k", "min=3", e); }, "number\tk\tmin=3\t\n", ""},
    {"date", [](auto& w) { w.outDate("k", "2009-09-08", "2010-06-18", e); },
     "date\tk\t2009-09-08\t2010-06-18\t\n", ""},
    {"test puts the group before success",
     [](auto& w) { w.outTest("success", "connection", "Connection Successful."); },
     "test\tconnection\tsuccess\tConnection Successful.\n", ""},
    {"status", [](auto& w) { w.outStatus("s", "d", "m"); }, "status\ts\td\tm\n", ""},
    {"manage", [](auto& w) { w.outManage("s", "m"); }, "manage\ts\tm\n", ""},
    {"progress with a total of 0", [](auto& w) { w.outProgress("start_progress", 0); }, "start_progress\t0\n",
     ""},
    {"progress with -1", [](auto& w) { w.outProgress("end_progress", -1); }, "end_progress\n", ""},
    {"setting with a total", [](auto& w) { w.outSetting("start_setting", 2); }, "start_setting\t2\n", ""},
    {"setting with -1", [](auto& w) { w.outSetting("end_setting", -1); }, "end_setting\n", ""},
    {"increment", [](auto& w) { w.outProgress_increment("Reading Students..."); },
     "inc_progress\tReading Students...\n", ""},
    {"empty increment", [](auto& w) { w.outProgress_increment(e); }, "inc_progress\n", ""},
    {"progress warning", [](auto& w) { w.outProgress_warning("slow"); }, "warn_progress\tslow\n", ""},
    {"empty progress warning is an increment", [](auto& w) { w.outProgress_warning(e); }, "inc_progress\n",
     ""},
    {"setting line", [](auto& w) { w.outSetting_increment("setting", "connection", "dsn", "EE"); },
     "setting\tconnection\tdsn\tEE\n", ""},
    {"grouped setting line", [](auto& w) { w.outSetting_increment("setting", "g", "k", "v", "x"); },
     "setting\tg\tk\tv\tx\n", ""},
    {"warning", [](auto& w) { w.outWarning("group", "No parameters for this group"); },
     "warning\tgroup\tNo parameters for this group\n", ""},
    {"error", [](auto& w) { w.outError("App Problem", "boom"); }, "", "error\tApp Problem\tboom\n"},
    {"missing alone prints nothing", [](auto& w) { w.outMissing("dsn", "ODBC DSN missing or blank."); }, "",
     ""},
    {"TAB, CR and LF inside fields become blanks",
     [](auto& w) { w.outWarning("a\tb", "one\r\ntwo\nbridge_complete"); },
     "warning\ta b\tone  two bridge_complete\n", ""},
    {"text is Windows-1252", [](auto& w) { w.outWarning("k", QStringLiteral("caf\u00e9 \u20ac \u2019")); },
     "warning\tk\tcaf\xe9 \x80 \x92\n", ""},
    {"usage text goes out as it is", [](auto& w) { w.outText("Usage: \n\tx\n"); }, "", "Usage: \n\tx\n"},
};
} // namespace

TEST(OrmelMessageWriter, writesEachLineKind)
{
    for (const WriterCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        BufferChannel out;
        BufferChannel err;
        // The writer here takes the channels directly instead of going through the process-wide
        // instance.
        OrmelMessageWriter writer(out, err);
        c.send(writer);
        EXPECT_EQ(out.data(), c.out);
        EXPECT_EQ(err.data(), c.err);
    }
}

TEST(OrmelMessageWriter, warningFlushesHeldBackMissingLinesOnceInOrder)
{
    BufferChannel out;
    BufferChannel err;
    OrmelMessageWriter writer(out, err);
    writer.outMissing("dsn", "ODBC DSN missing or blank.");
    writer.outMissing("user", "Username missing or blank.");
    // A repeat of a held-back key is dropped, so "dsn" is flushed only once, in first-arrival
    // order.
    writer.outMissing("dsn", "ODBC DSN missing or blank.");
    EXPECT_EQ(err.data(), "");
    // The warning itself goes to out, but it flushes the held missing lines to err.
    writer.outWarning("connection", "Required parameter missing.");
    EXPECT_EQ(err.data(),
              "missing\tdsn\tODBC DSN missing or blank.\nmissing\tuser\tUsername missing or blank.\n");
    EXPECT_EQ(out.data(), "warning\tconnection\tRequired parameter missing.\n");
    const std::string flushed = err.data();
    // A second warning adds nothing to err, because flushed lines leave the queue.
    writer.outWarning("again", "x");
    EXPECT_EQ(err.data(), flushed) << "flushed lines are not printed twice";
}

TEST(OrmelMessageWriter, errorFlushesHeldBackLinesBeforeItself)
{
    BufferChannel out;
    BufferChannel err;
    OrmelMessageWriter writer(out, err);
    writer.outMissing("school", "School missing or blank.");
    // An error flushes the held lines to err ahead of itself, keeping their order.
    writer.outError("options", "bad");
    EXPECT_EQ(err.data(), "missing\tschool\tSchool missing or blank.\nerror\toptions\tbad\n");
    EXPECT_EQ(out.data(), "");
}

TEST(OrmelMessageWriter, clearedOrLeftOverMissingLinesAreNeverPrinted)
{
    BufferChannel out;
    BufferChannel err;
    {
        OrmelMessageWriter writer(out, err);
        writer.outMissing("pwd", "Password missing or blank.");
        // clearMessages discards the held "pwd" line before the error can flush it.
        writer.clearMessages();
        writer.outError("k", "m");
        // Held back when the writer is destroyed at the end of the scope, so it is never printed.
        writer.outMissing("user", "Username missing or blank.");
    }
    EXPECT_EQ(err.data(), "error\tk\tm\n");
    EXPECT_EQ(out.data(), "");
}
