#include "platform/ado/RowStore.h"

#include "platform/ado/ComError.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace platform::ado
{
namespace
{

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

void RowStore::clear()
{
    m_cells.clear();
    m_cells.shrink_to_fit();
    m_file.reset();
    m_fileEnd = 0;
}

void RowStore::add(Variant value, long status)
{
    Cell cell;
    cell.status = status;
    if (value.vt() == VT_BSTR)
    {
        cell.size = value.text().size();
        if (cell.size > m_threshold)
        {
            cell.spillOffset = spill(reinterpret_cast<const std::uint8_t*>(value.text().data()), cell.size);
            value = Variant::fromText({});
        }
    }
    else if (value.vt() == (VT_ARRAY | VT_UI1))
    {
        cell.size = value.bytes().size();
        if (cell.size > m_threshold)
        {
            cell.spillOffset = spill(value.bytes().data(), cell.size);
            value = Variant::fromBytes({});
        }
    }
    cell.value = std::move(value);
    m_cells.push_back(std::move(cell));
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
    if (fseeko(m_file.get(), m_fileEnd, SEEK_SET) != 0 || std::fwrite(data, 1, size, m_file.get()) != size)
        throw fileError("write");
    const std::int64_t offset = m_fileEnd;
    m_fileEnd += static_cast<std::int64_t>(size);
    return offset;
}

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

Variant RowStore::load(const Cell& cell) const
{
    std::vector<std::uint8_t> bytes = readRange(cell, 0, cell.size);
    if (cell.value.vt() == VT_BSTR)
        return Variant::fromText(std::string(bytes.begin(), bytes.end()));
    return Variant::fromBytes(std::move(bytes));
}

} // namespace platform::ado
