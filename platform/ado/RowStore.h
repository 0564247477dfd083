#pragma once

// The rows of a client-side static cursor. Small values stay in memory; a text or byte value above the spill
// threshold goes to an unnamed temporary file and is read back only when its row is current. So a result of
// many photos costs memory for its small columns plus one photo, while RecordCount stays exact and MoveFirst
// needs no second query. (Re-running the query for MoveFirst would be cheaper on disk but could see other
// rows than the first pass.)

#include "platform/ado/AdoEnums.h"
#include "platform/ado/Variant.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace platform::ado
{

struct Cell
{
    Variant value;              // for a spilled value: the kind only, no payload
    std::uint64_t size = 0;     // bytes of a byte array, characters of a text
    std::int64_t spillOffset = -1;
    long status = adFieldOK;

    bool spilled() const { return spillOffset >= 0; }
};

class RowStore
{
public:
    static constexpr std::size_t kDefaultSpillThreshold = 32 * 1024;

    RowStore(std::size_t columns, std::size_t spillThreshold);

    void clear();
    // Adds one cell to the row being built; a row is complete after `columns` cells. Throws ComError when the
    // temporary file cannot be written.
    void add(Variant value, long status);

    std::size_t rowCount() const { return m_columns == 0 ? 0 : m_cells.size() / m_columns; }
    const Cell& cell(std::size_t row, std::size_t column) const { return m_cells[row * m_columns + column]; }

    // The full value of a spilled cell.
    Variant load(const Cell& cell) const;
    // count units (bytes or characters) from offset of a spilled cell's value.
    std::vector<std::uint8_t> readRange(const Cell& cell, std::uint64_t offset, std::uint64_t count) const;

private:
    struct FileCloser
    {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    std::int64_t spill(const std::uint8_t* data, std::size_t size);

    std::size_t m_columns;
    std::size_t m_threshold;
    std::vector<Cell> m_cells;
    std::unique_ptr<std::FILE, FileCloser> m_file;
    std::int64_t m_fileEnd = 0;
};

} // namespace platform::ado
