// Writes one export table of generated rows through QDEWriter::WriteTable (columns, getters, the record
// walk, the temporary file), or the same bytes through a plain buffered stdio loop, the ceiling for the
// writer. Reports rows per second and the peak memory of the process.
// Usage: qde_writer_bench [writer|plain] [rows] [folder]

#include "bridge/QDEWriter.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr int columnCount = 12;
const char* const lastNames[] = {"Smith", "Jones", "O'Brien", "van der Berg", "Nguyen", "Caf\xE9ro"};
const char* const firstNames[] = {"Ann", "Bob", "Anne-Marie", "Jos\xE9", "Li", "Christopher"};
const char* const streets[] = {"12 Main Street", "Apartment 4B, 1200 North Lakeshore Drive", "Rue\tdu Lac 3",
                               "7 Elm Road\r\nUnit 2"};

// The text of one value into out (room for 64 bytes); returns its length. The same for both modes.
std::size_t GenerateValue(long row, int column, char* out)
{
    const std::size_t pick = static_cast<std::size_t>(row) % 6;
    switch (column)
    {
    case 0:
        return static_cast<std::size_t>(std::snprintf(out, 64, "%ld", 100000 + row));
    case 1:
        return std::strlen(std::strcpy(out, lastNames[pick]));
    case 2:
        return std::strlen(std::strcpy(out, firstNames[(pick + 1) % 6]));
    case 3:
        return static_cast<std::size_t>(
            std::snprintf(out, 64, "%02ld/%02ld/20%02ld", row % 12 + 1, row % 28 + 1, row % 20));
    case 4:
        return std::strlen(std::strcpy(out, row % 3 ? "Y" : "N"));
    case 5:
        return std::strlen(std::strcpy(out, streets[static_cast<std::size_t>(row) % 4]));
    case 6:
        return static_cast<std::size_t>(std::snprintf(out, 64, "%ld.%04ld", row % 100, row % 10000));
    case 7:
        return 0;
    default:
        return static_cast<std::size_t>(std::snprintf(out, 64, "C%d-%ld", column, row % 977));
    }
}

// The writer over generated rows: every column's getter formats its value of the current row.
class GeneratedTableWriter : public QDEWriter
{
public:
    explicit GeneratedTableWriter(long rows) : m_rows(rows) {}

    XString GetDataPath() override { return "generated"; }
    bool OpenTable(bool) override { return true; }
    bool GetFirstRecord() override { return (m_row = 0) < m_rows; }
    bool GetNextRecord() override { return ++m_row < m_rows; }
    XString BuildQuery() override { return "SELECT generated"; }

    int Write(const XFileSpec& folder)
    {
        m_qdeFolder = folder;
        StartTable("Generated", "Generated.qef", 0);
        for (int column = 0; column < columnCount; ++column)
        {
            AddColumn(
                nullptr, "C",
                [this, column](XString& value)
                {
                    char buffer[64];
                    value.Assign(buffer, GenerateValue(m_row, column, buffer));
                },
                0);
            AddHeaderField("C", nullptr, nullptr, nullptr, nullptr);
        }
        return WriteTable(nullptr, "");
    }

private:
    long m_rows;
    long m_row = 0;
};

// The same bytes with stdio and a 64 KB buffer: values cleaned of TAB, CR and LF, TAB-joined, CR LF.
void WritePlain(const std::string& path, long rows)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
    {
        std::perror(path.c_str());
        std::exit(1);
    }
    static char buffer[64 * 1024];
    std::setvbuf(file, buffer, _IOFBF, sizeof buffer);
    char value[64];
    for (long row = 0; row < rows; ++row)
    {
        for (int column = 0; column < columnCount; ++column)
        {
            if (column)
                std::fputc('\t', file);
            const std::size_t length = GenerateValue(row, column, value);
            for (std::size_t i = 0; i < length; ++i)
                if (value[i] == '\t' || value[i] == '\r' || value[i] == '\n')
                    value[i] = ' ';
            std::fwrite(value, 1, length, file);
        }
        std::fwrite("\r\n", 1, 2, file);
    }
    if (std::fclose(file) != 0)
        std::perror(path.c_str());
}

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "writer";
    const long rows = argc > 2 ? std::atol(argv[2]) : 1000000;
    std::string folder = argc > 3 ? argv[3] : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    if (mode != "writer" && mode != "plain")
    {
        std::fprintf(stderr, "usage: qde_writer_bench [writer|plain] [rows] [folder]\n");
        return 2;
    }

    const long before = PeakKilobytes();
    const auto start = std::chrono::steady_clock::now();
    const std::string path = folder + (mode == "writer" ? "Generated.qef" : "plain.qef");
    if (mode == "writer")
    {
        GeneratedTableWriter writer(rows);
        writer.Write(XFileSpec(folder.c_str()));
    }
    else
    {
        WritePlain(path, rows);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const XFileSpec spec(path.c_str());
    std::printf("%s: %ld rows x %d columns: %.2f s, %.0f rows/s, peak RSS %.1f MB (%.1f MB before)\n",
                mode.c_str(), rows, columnCount, seconds, rows / seconds, PeakKilobytes() / 1024.0,
                before / 1024.0);
    spec.Delete();
    return 0;
}
