#pragma once

// The rows of a client-side static cursor. Small values stay in memory; a text or byte value above the spill
// threshold goes to an unnamed temporary file and is read back only when its row is current. So a result of
// many photos costs memory for its small columns plus one photo, while RecordCount stays exact and MoveFirst
// needs no second query. (Re-running the query for MoveFirst would be cheaper on disk but could see other
// rows than the first pass.) The rows are kept packed (a short text costs little more than its characters)
// in blocks that never move, and a row is unpacked when it is asked for; a whole Cell per value would cost
// a multiple of the result's size.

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
    void add(const Variant& value, long status);

    std::size_t rowCount() const { return m_rows.size(); }
    // Valid until another row is asked for or the store changes.
    const Cell& cell(std::size_t row, std::size_t column) const;

    // The full value of a spilled cell.
    Variant load(const Cell& cell) const;
    // count units (bytes or characters) from offset of a spilled cell's value.
    std::vector<std::uint8_t> readRange(const Cell& cell, std::uint64_t offset, std::uint64_t count) const;

private:
    struct FileCloser
    {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    struct RowStart
    {
        std::uint32_t block;
        std::uint32_t offset;
    };

    std::int64_t spill(const std::uint8_t* data, std::size_t size);
    void storeRow();
    void unpack(std::size_t row) const;

    static constexpr std::size_t kBlockBytes = 1024 * 1024;
    static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);

    std::size_t m_columns;
    std::size_t m_threshold;
    std::vector<std::vector<std::uint8_t>> m_blocks;
    std::vector<RowStart> m_rows;
    std::vector<std::uint8_t> m_building; // the packed cells of the row being added
    std::size_t m_buildingCells = 0;
    mutable std::vector<Cell> m_unpacked;
    mutable std::size_t m_unpackedRow = kNoRow;
    std::unique_ptr<std::FILE, FileCloser> m_file;
    std::int64_t m_fileEnd = 0;
};

} // namespace platform::ado
