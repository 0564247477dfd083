/*
 * Packs the rows of a result into compact byte blocks and keeps large text and byte values in a
 * temporary file. add encodes one cell at a time into m_building, and after the configured number
 * of cells storeRow copies that row into the last block and records its block and offset. cell
 * decodes a whole row into m_unpacked on demand and caches only that one row, so a returned
 * reference lasts until another row is asked for. Spilled values are appended to the file by spill
 * and read back through readRange or load, using the size and offset kept in their cell.
 */
#include "platform/ado/RowStore.h"

#include "platform/ado/ComError.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

namespace platform::ado
{
namespace
{

// Bits of the flag byte that starts each packed cell.
constexpr std::uint8_t kSpilled = 1;
constexpr std::uint8_t kWideStatus = 2;

// Reads errno when called, so it must be built right after the failing file call, before anything
// else can change errno.
ComError fileError(const char* action)
{
    return ComError(hr::Unspecified, "ADODB.Recordset",
                    std::string("Could not ") + action + " the temporary file of a large result: " +
                        std::strerror(errno));
}

} // namespace

RowStore::RowStore(std::size_t columns, std::size_t spillThreshold) : m_columns(columns), m_threshold(spillThreshold)
{
}

// Keeps the column count and spill threshold; shrink_to_fit gives the block memory back. Closing
// the temporary file deletes it, and resetting m_fileEnd makes the next spill start at offset 0.
// Dropping the cached row keeps cell from returning data of the old result.
void RowStore::clear()
{
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_building.clear();
    m_buildingCells = 0;
    m_unpacked.clear();
    m_unpackedRow = kNoRow;
    m_file.reset();
    m_fileEnd = 0;
}

// Only text and byte arrays get a size, and only one strictly above the threshold spills. With the
// 32768 default, a 40000-character text is written to the file at m_fileEnd and the cell stores an
// empty text, while a text of exactly 32768 stays in memory. Packed, a non-spilled "abc" with
// status 0 costs 9 bytes: flag 1, status 1, kind 2, alternative 1, length 1, characters 3.
void RowStore::add(const Variant& value, long status)
{
    Cell cell;
    cell.status = status;
    // A spilled value keeps only its kind here: an empty value of that kind.
    const Variant* kept = &value;
    // Function statics, so every spilled cell points at the same empty value instead of building a
    // new one.
    static const Variant kSpilledText = Variant::fromText({});
    static const Variant kSpilledBytes = Variant::fromBytes({});
    if (value.vt() == VT_BSTR)
    {
        cell.size = value.text().size();
        if (cell.size > m_threshold)
        {
            cell.spillOffset = spill(reinterpret_cast<const std::uint8_t*>(value.text().data()), cell.size);
            kept = &kSpilledText;
        }
    }
    else if (value.vt() == (VT_ARRAY | VT_UI1))
    {
        cell.size = value.bytes().size();
        if (cell.size > m_threshold)
        {
            cell.spillOffset = spill(value.bytes().data(), cell.size);
            kept = &kSpilledBytes;
        }
    }
    // Packed: a flag byte (spilled; the status in one byte or in eight), the status, the spilled value's size
    // and place, the value.
    const bool smallStatus = cell.status >= 0 && cell.status <= 0xFF;
    // A status from 0 to 255 takes one byte. A negative status or one of 256 or more sets
    // kWideStatus and takes eight bytes.
    m_building.push_back(static_cast<std::uint8_t>((cell.spilled() ? kSpilled : 0) | (smallStatus ? 0 : kWideStatus)));
    if (smallStatus)
        m_building.push_back(static_cast<std::uint8_t>(cell.status));
    else
    {
        const auto status64 = static_cast<std::int64_t>(cell.status);
        m_building.insert(m_building.end(), reinterpret_cast<const std::uint8_t*>(&status64),
                          reinterpret_cast<const std::uint8_t*>(&status64) + sizeof status64);
    }
    if (cell.spilled())
    {
        const std::uint64_t place[2] = {cell.size, static_cast<std::uint64_t>(cell.spillOffset)};
        m_building.insert(m_building.end(), reinterpret_cast<const std::uint8_t*>(place),
                          reinterpret_cast<const std::uint8_t*>(place) + sizeof place);
    }
    kept->appendTo(m_building);
    // The row is stored only after exactly m_columns cells, so callers must add every column of a
    // row in order.
    if (++m_buildingCells == m_columns)
        storeRow();
}

// A new block is opened only when the row does not fit in the remaining reserved capacity, so an
// insert never reallocates and the offsets already recorded stay valid. Capacities start at 4096
// and double (8192, 16384, …) up to 1 MB; a row larger than that gets a block of exactly its own
// size.
void RowStore::storeRow()
{
    const std::size_t size = m_building.size();
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < size)
    {
        // Blocks grow up to 1 MB, so a store of one row (a forward-only cursor) stays small.
        const std::size_t previous = m_blocks.empty() ? 0 : m_blocks.back().capacity();
        const std::size_t capacity = std::max(size, std::min(kBlockBytes, std::max<std::size_t>(4096, 2 * previous)));
        m_blocks.emplace_back();
        m_blocks.back().reserve(capacity);
    }
    std::vector<std::uint8_t>& block = m_blocks.back();
    // Checked before the casts below, so the block index and offset stored in RowStart fit in 32
    // bits.
    if (m_blocks.size() > std::numeric_limits<std::uint32_t>::max() ||
        block.size() > std::numeric_limits<std::uint32_t>::max())
        throw ComError(hr::OutOfMemory, "ADODB.Recordset", "The result is too large to hold.");
    m_rows.push_back({static_cast<std::uint32_t>(m_blocks.size() - 1), static_cast<std::uint32_t>(block.size())});
    block.insert(block.end(), m_building.begin(), m_building.end());
    m_building.clear();
    m_buildingCells = 0;
}

// There is no bounds check: row must be below rowCount and column below the column count.
const Cell& RowStore::cell(std::size_t row, std::size_t column) const
{
    if (row != m_unpackedRow)
        unpack(row);
    return m_unpacked[column];
}

void RowStore::unpack(std::size_t row) const
{
    // Cleared first, so if decoding throws partway, no half-filled row stays marked as cached.
    m_unpackedRow = kNoRow;
    m_unpacked.resize(m_columns);
    const RowStart start = m_rows[row];
    const std::uint8_t* at = m_blocks[start.block].data() + start.offset;
    for (Cell& cell : m_unpacked)
    {
        // Reads the fields in the order add wrote them: flags, status, the spilled size and
        // offset, then the value.
        const std::uint8_t flags = *at++;
        if ((flags & kWideStatus) == 0)
            cell.status = *at++;
        else
        {
            std::int64_t status64;
            std::memcpy(&status64, at, sizeof status64);
            at += sizeof status64;
            cell.status = static_cast<long>(status64);
        }
        const bool spilled = (flags & kSpilled) != 0;
        if (spilled)
        {
            std::uint64_t place[2];
            std::memcpy(place, at, sizeof place);
            at += sizeof place;
            cell.size = place[0];
            cell.spillOffset = static_cast<std::int64_t>(place[1]);
        }
        cell.value = Variant::readFrom(at);
        if (!spilled)
        {
            // A value kept in memory has no stored size, so it is worked out again from the
            // decoded value; other kinds get 0.
            cell.spillOffset = -1;
            cell.size = cell.value.vt() == VT_BSTR                ? cell.value.text().size()
                        : cell.value.vt() == (VT_ARRAY | VT_UI1) ? cell.value.bytes().size()
                                                                   : 0;
        }
    }
    m_unpackedRow = row;
}

std::int64_t RowStore::spill(const std::uint8_t* data, std::size_t size)
{
    if (!m_file)
    {
        // tmpfile's file has no name: it disappears with the handle, also when the process dies.
        m_file.reset(std::tmpfile());
        if (!m_file)
            throw fileError("create");
    }
    // The position is set before each write because readRange seeks elsewhere in the same file.
    // The file only grows, so earlier offsets stay valid.
    if (fseeko(m_file.get(), m_fileEnd, SEEK_SET) != 0 || std::fwrite(data, 1, size, m_file.get()) != size)
        throw fileError("write");
    const std::int64_t offset = m_fileEnd;
    m_fileEnd += static_cast<std::int64_t>(size);
    return offset;
}

// The cell must be spilled, or the file may not exist. With size 100, offset 90 and count 50, ten
// bytes are read from spillOffset + 90; an offset of 100 or more returns an empty vector. Text is
// stored one byte per character, so the units are the same for both kinds.
std::vector<std::uint8_t> RowStore::readRange(const Cell& cell, std::uint64_t offset, std::uint64_t count) const
{
    std::vector<std::uint8_t> bytes;
    if (offset >= cell.size)
        return bytes;
    count = std::min(count, cell.size - offset);
    bytes.resize(count);
    if (fseeko(m_file.get(), cell.spillOffset + static_cast<std::int64_t>(offset), SEEK_SET) != 0 ||
        std::fread(bytes.data(), 1, count, m_file.get()) != count)
        throw fileError("read");
    return bytes;
}

// The kind kept in the cell decides whether the bytes come back as text or as a byte array.
Variant RowStore::load(const Cell& cell) const
{
    std::vector<std::uint8_t> bytes = readRange(cell, 0, cell.size);
    if (cell.value.vt() == VT_BSTR)
        return Variant::fromText(std::string(bytes.begin(), bytes.end()));
    return Variant::fromBytes(std::move(bytes));
}

} // namespace platform::ado
