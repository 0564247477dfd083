// Writes rows of tab-separated fields through XTextFile, as the exporter does, and reports the speed.
// Usage: text_file_bench [rows] [fields per row] [folder]

#include "foundation/XTextFile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    const int fields = argc > 2 ? std::atoi(argv[2]) : 30;
    const std::string folder = argc > 3 ? argv[3] : "/tmp";

    // A mix of short codes, numbers, dates and names, like a student table.
    const std::vector<XString> values = {"100234", "Smith",   "Anne-Marie",        "05/01/2026", "",
                                         "Y",      "12.5000", "Caf\xE9 Street 12", "N",          "7"};
    const XFileSpec spec((folder + "/text_file_bench.qef").c_str());
    const auto start = std::chrono::steady_clock::now();
    XTextFile file;
    file.OpenTemporary(spec);
    for (long row = 0; row < rows; ++row)
    {
        for (int field = 0; field < fields; ++field)
            file.WriteCleanField(values[static_cast<std::size_t>(row + field) % values.size()]);
        file.EndLine();
    }
    const double bytes = static_cast<double>(file.Size());
    file.Commit();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%ld rows x %d fields: %.2f s, %.0f rows/s, %.1f MB/s\n", rows, fields, seconds,
                rows / seconds, bytes / seconds / 1e6);
    spec.Delete();
    return 0;
}
