// Peak memory of the ADO layer's client-side cursor over a result of large binaries, through the SQLite ODBC
// driver. Usage: ado_memory_bench [rows (300)] [kilobytes per value (1024)] [spill|memory]
// "memory" keeps every value in memory (no spill), for comparison.

#include "fixtures/OdbcTestConfiguration.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

using namespace platform::ado;

namespace
{

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

} // namespace

int main(int argc, char** argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 300;
    const int kilobytes = argc > 2 ? std::atoi(argv[2]) : 1024;
    const bool spill = argc <= 3 || std::string(argv[3]) != "memory";

    auto& odbc = fixtures::OdbcTestConfiguration::instance();
    const std::string path = odbc.folder() + "/bench.db";
    // The recursive CTE numbers rows 1 to rows, and each row gets a random blob of kilobytes *
    // 1024 bytes. The defaults make 300 rows of 1 MB each, about 300 MB of data. With rows 0 the
    // base SELECT still inserts one row.
    fixtures::runSql(path, "CREATE TABLE PHOTOS (ID INTEGER PRIMARY KEY, PHOTO BLOB);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                               std::to_string(rows) + ") INSERT INTO PHOTOS SELECT i, randomblob(" +
                               std::to_string(kilobytes * 1024) + ") FROM n;");
    odbc.addDataSource("Bench", path);

    Connection connection;
    connection.SetMode(adModeRead);
    connection.Open(fixtures::OdbcTestConfiguration::adoConnectionString("Bench"));
    // The baseline is taken after the connection opens, so the later reading can be compared
    // against the query and the reads alone.
    const double before = peakMegabytes();

    const auto start = std::chrono::steady_clock::now();
    Recordset rs;
    rs.SetCursorLocation(adUseClient);
    // No result size reaches the largest size_t, so this threshold keeps every value in memory.
    if (!spill)
        rs.setSpillThreshold(std::numeric_limits<std::size_t>::max());
    rs.Open("SELECT ID, PHOTO FROM PHOTOS", connection, adOpenStatic, adLockReadOnly);
    std::uint64_t bytes = 0;
    // Both passes start from MoveFirst, so the cursor must still serve every value the second
    // time. bytes sums both passes: 300 rows of 1 MB read 600 MB.
    for (int pass = 0; pass < 2; ++pass)
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
            bytes += rs.Fields().Item("PHOTO").Value().bytes().size();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("mode %s: %ld rows of %d KB, %.0f MB read in two passes in %.2f s; peak RSS %.1f MB "
                "(%.1f MB before the query)\n",
                spill ? "spill" : "memory", rs.RecordCount(), kilobytes, static_cast<double>(bytes) / 1048576.0,
                seconds, peakMegabytes(), before);
    return 0;
}
