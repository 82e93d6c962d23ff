/*
 * Sorts and cuts rows in memory. `add` is called for each selection and keeps its visible rows,
 * each with sort keys worked out at once; `finish` then adds up merged counts, sorts, and cuts out
 * the page. `finish` comes last and once, since it moves the objects out of the kept rows.
 */
#include "RowArrangement.h"

#include "base/MemberNames.h"
#include "base/Text.h"
#include "framework/FieldPath.h"

#include <algorithm>

using novix::CFieldValue;
using novix::CObj;

namespace
{

bool isVisible(const CObj& row)
{
    return row.GetNoviObject().visibilityState() == INOVISharedObj::kVisible;
}

CObj countedRow(std::uint64_t count)
{
    CObj row = CObj::NewRow();
    row.SetField(novix::g_szCOUNT_FIELD, count);
    return row;
}

CFieldValue fieldOf(const CObj& object, const std::string& name)
{
    if (name == g_szNOVI_NAME && !object.GetName().empty())
        return object.GetName();
    const auto* definition = object.GetClassDefinition();
    if (novix::NamesTheUid(name, definition && definition->FindField(name)))
        return object.GetObjectUid();
    const CFieldValue& value = object.GetField(name);
    const auto* items = std::get_if<novix::CCont>(&value);
    // A list sorts by its first item. An empty one is returned as it is, and gets an unset key.
    return items && !items->empty() ? items->front() : value;
}

} // namespace

void CRowArrangement::add(size_t selection, novix::CQueryResult& rows)
{
    for (CObj object; !rows.IsDone();)
    {
        rows.GetNext(object);
        if (!isVisible(object))
            continue;
        Row& row = m_rows.emplace_back(Row{object, selection});
        // One key for each sort path, in order: `precedes` reads the keys by the index of the
        // directions.
        for (const auto& path : m_query.selections[selection].sortPaths)
            row.keys.push_back(keyOf(valueAt(object, path)));
    }
}

novix::CQueryResult CRowArrangement::finish()
{
    // Before the cut, so offset and limit apply to the total: counts of 3 and 4 with a limit of 1
    // give 7.
    if (m_query.merged)
        addUpCounts();
    // Must be stable, as rows that tie under AsAdded keep their order only through this.
    std::ranges::stable_sort(m_rows, [this](const Row& left, const Row& right) { return precedes(left, right); });

    novix::CQueryResult result;
    // With 25 rows, offset 20 and limit 10, the end is min(25, 30) = 25, and rows 20 to 24 are
    // given. An offset past the last row gives none.
    const size_t end = std::min(m_rows.size(), size_t{m_query.offset} + m_query.limit.value_or(UINT32_MAX));
    for (size_t i = m_query.offset; i < end; ++i)
        result.Add(std::move(m_rows[i].object), m_rows[i].selection);
    return result;
}

// Starts from the row itself and takes one field for each step, loading references from the
// database on the way. A plain value before the last step gives an unset value.
CFieldValue CRowArrangement::valueAt(const CObj& row, const std::string& path) const
{
    CFieldValue value = row;
    for (const auto& step : vxzel::CZelFieldPath(path))
    {
        // A copy, because the assignment to `value` below replaces the object that it was taken
        // from.
        CObj object;
        if (const auto* reference = std::get_if<novix::CRef>(&value))
            m_transaction.Get(object, reference->table, reference->name, reference->uid);
        else if (const auto* owned = std::get_if<CObj>(&value))
            object = *owned;
        else
            return {};
        value = fieldOf(object, step.getFieldName());
    }
    return value;
}

CRowArrangement::Key CRowArrangement::keyOf(const CFieldValue& value)
{
    const auto toKey = [&]<class T>(const T& held) -> Key {
        // One number type lets integers of different widths and signs compare by value. Kinds not
        // handled here get an unset key, and tie with each other.
        if constexpr (std::is_integral_v<T>)
            return static_cast<long double>(held);
        else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, novix::CRef>)
            return value.ToString();
        else
            return {};
    };
    return std::visit(toKey, static_cast<const CFieldValue::variant&>(value));
}

bool CRowArrangement::precedes(const Row& left, const Row& right) const
{
    for (size_t i = 0; i < m_query.directions.size(); ++i)
        if (left.keys[i] != right.keys[i])
            return (left.keys[i] < right.keys[i]) == (m_query.directions[i] == novix::ESortDirection::Ascending);
    return m_ties == ETies::ByName && left.object.GetName() < right.object.GetName();
}

void CRowArrangement::addUpCounts()
{
    std::uint64_t total = 0;
    for (const Row& row : m_rows)
        total += row.object.GetField(novix::g_szCOUNT_FIELD).As<std::uint64_t>();
    // The new row has no keys, which `precedes` would read; as the only row left it is never
    // compared.
    m_rows = {{countedRow(total), 0}};
}

novix::CQueryResult countRows(novix::CQueryResult& rows)
{
    // Uses up `rows`. Without visible rows the result is still one row, with the count 0.
    std::uint64_t count = 0;
    for (CObj row; !rows.IsDone(); count += isVisible(row))
        rows.GetNext(row);

    novix::CQueryResult result;
    result.Add(countedRow(count));
    return result;
}
