#include "db/Query.h"

#include "db/NovixException.h"
#include "db/SharedObject.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace novix
{

namespace
{

/// Blocks of this size hold the bytes of many rows; a larger row has a block of its own.
constexpr size_t kBlockSize = 64 * 1024;

std::uint32_t sizeOf(std::string_view bytes)
{
    if (bytes.size() > UINT32_MAX)
        throw CNovixException(NOVI_E_INVALID, "A stored row is too large to be held");
    return static_cast<std::uint32_t>(bytes.size());
}

} // namespace

CQueryResult& CQueryResult::operator=(CQueryResult&& other) noexcept
{
    m_rows = std::exchange(other.m_rows, {});
    m_next = std::exchange(other.m_next, 0);
    m_readers = std::exchange(other.m_readers, {});
    m_blocks = std::exchange(other.m_blocks, {});
    m_lastUsed = std::exchange(other.m_lastUsed, 0);
    m_lastSize = std::exchange(other.m_lastSize, 0);
    return *this;
}

void CQueryResult::AddStored(const std::shared_ptr<const CRowReader>& reader, std::string_view name,
                             std::string_view uid, std::string_view body, Selection selection)
{
    auto known = std::ranges::find(m_readers, reader);
    if (known == m_readers.end())
        known = m_readers.insert(known, reader);
    Row row{.selection = selection,
            .nameSize = sizeOf(name),
            .uidSize = sizeOf(uid),
            .bodySize = sizeOf(body),
            .reader = static_cast<std::uint32_t>(known - m_readers.begin())};
    char* bytes = keep(name.size() + uid.size() + body.size());
    row.bytes = bytes;
    std::memcpy(bytes, name.data(), name.size());
    std::memcpy(bytes + name.size(), uid.data(), uid.size());
    std::memcpy(bytes + name.size() + uid.size(), body.data(), body.size());
    m_rows.push_back(std::move(row));
}

void CQueryResult::Reorder(std::span<const size_t> order)
{
    if (m_next != 0 || order.size() != m_rows.size())
        throw CNovixException(NOVI_E_INVALID, "Only every row of a result that none was taken of can be reordered");
    std::vector<Row> rows;
    rows.reserve(m_rows.size());
    for (const size_t place : order)
        rows.push_back(std::move(m_rows.at(place)));
    m_rows = std::move(rows);
}

auto CQueryResult::GetNext(CObj& object) -> Selection
{
    Row& row = m_rows.at(m_next++);
    if (!row.bytes)
        object = std::move(row.object);
    else
    {
        const std::string_view name(row.bytes, row.nameSize);
        const std::string_view uid(row.bytes + row.nameSize, row.uidSize);
        const std::string_view body(row.bytes + row.nameSize + row.uidSize, row.bodySize);
        object = m_readers[row.reader]->Read(name, uid, body);
    }
    return row.selection;
}

void CQueryResult::RemoveHidden()
{
    const auto isHidden = [](const Row& row) {
        return !row.bytes && row.object.GetNoviObject().visibilityState() != INOVISharedObj::kVisible;
    };
    m_rows.erase(std::remove_if(m_rows.begin() + static_cast<std::ptrdiff_t>(m_next), m_rows.end(), isHidden),
                 m_rows.end());
}

char* CQueryResult::keep(size_t size)
{
    if (m_blocks.empty() || size > m_lastSize - m_lastUsed)
    {
        m_lastSize = std::max(size, kBlockSize);
        m_lastUsed = 0;
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(m_lastSize));
    }
    char* const kept = m_blocks.back().get() + m_lastUsed;
    m_lastUsed += size;
    return kept;
}

} // namespace novix
