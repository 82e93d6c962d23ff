#pragma once

#include "base/Text.h"
#include "db/Object.h"

#include <memory>
#include <optional>
#include <span>

namespace novix
{

/// Which of the two renderings of ZELQL a condition is written in.
enum class EConditionForm
{
    /// `a = '1' AND b IN {'x'}`
    TableQuery,
    /// `a = '1' & b = ('x')`; outside a list, `%` matches any run of characters.
    PostProcessing
};

/// The field of a counted row that holds its count, an unsigned 64-bit number.
inline constexpr char g_szCOUNT_FIELD[] = "count";

/// Whether the last step of a path means the object's UID: `Uid` does, and so does another spelling that is no field.
inline bool NamesTheUid(std::string_view step, bool isField)
{
    constexpr std::string_view kUid = "Uid";
    return isField ? step == kUid : vxEqualsIgnoringCase(step, kUid);
}

/// The rows that one table gives to a query. Paths are written as on the left side of a condition.
struct CSelection
{
    std::string table;
    /// Empty selects every object.
    std::string condition;
    EConditionForm form = EConditionForm::TableQuery;
    /// When given, each group gives one row: its first object by name.
    std::vector<std::string> groupPaths;
    /// Gives counted rows in place of objects. Without groups that is one CObj::NewRow with the count alone. With
    /// groups each row is a copy of the group's first object, under a new UID, with the count added.
    bool counted = false;
    /// With `counted` and groups: gives one row, with the number of groups as its count.
    bool countsGroups = false;
    /// One path for each of the query's directions. In a counted selection "count" sorts by the count.
    std::vector<std::string> sortPaths;
    /// When given, the rows are read for these top-level fields alone: the objects of a selection that neither counts
    /// nor groups hold only those, and are partial (CObj::IsPartial). For rows that are only to be shown.
    std::optional<std::vector<std::string>> fields;
};

enum class ESortDirection
{
    Ascending,
    Descending
};

/// One selection, or the UNION ALL of several. Rows come in the given order, then by name, then by selection, so pages
/// never overlap. Rows that the offset skips are not built.
struct CQuery
{
    std::vector<CSelection> selections;
    std::vector<ESortDirection> directions;
    std::optional<std::uint32_t> limit;
    std::uint32_t offset = 0;
    /// The selections, which must all count or group alike, do so as one: there is one count, or one row for the groups
    /// of all selections that have the same values.
    bool merged = false;
    /// The rows may be held as their stored bytes, each made into its object only as CQueryResult::GetNext hands it
    /// out, where a damaged one then fails. For rows that are taken one at a time, and only shown.
    bool makesRowsWhenTaken = false;
};

/// Makes the object of a row that a query result holds as its stored bytes.
class CRowReader
{
public:
    virtual ~CRowReader() = default;
    /// Throws CNovixException for a damaged row.
    virtual CObj Read(std::string_view name, std::string_view uid, std::string_view body) const = 0;
};

/// The rows of a query, read one after the other. It does not depend on the transaction that made it.
class CQueryResult
{
public:
    /// Which part of a union a row comes from, when that is known.
    using Selection = std::optional<size_t>;

    CQueryResult() = default;
    /// The other is left empty.
    CQueryResult(CQueryResult&& other) noexcept { *this = std::move(other); }
    CQueryResult& operator=(CQueryResult&& other) noexcept;

    void Add(CObj object, Selection selection = {})
    {
        m_rows.push_back({.object = std::move(object), .selection = selection});
    }

    /// Holds a row as its stored bytes, which `reader` makes into its object only once GetNext hands the row out: a
    /// reader that takes the rows one at a time then never holds all of them as objects. The result keeps `reader`.
    void AddStored(const std::shared_ptr<const CRowReader>& reader, std::string_view name, std::string_view uid,
                   std::string_view body, Selection selection = {});

    /// Puts the rows in the order of `order`, which names each of them once by its place among them. No row may have
    /// been taken yet.
    void Reorder(std::span<const size_t> order);

    bool IsDone() const { return m_next == m_rows.size(); }

    /// Hands out the next row; there must be one. A row held as its bytes is made here, and a damaged one throws
    /// CNovixException.
    Selection GetNext(CObj& object);

    /// Lets go of the rows that their maker marked hidden (INOVISharedObj::visibilityState); a row held as its bytes
    /// is visible.
    void RemoveHidden();

private:
    struct Row
    {
        CObj object;
        Selection selection;
        /// The name, the UID and the body, one after the other, of a row held as its bytes; else null.
        const char* bytes = nullptr;
        std::uint32_t nameSize = 0;
        std::uint32_t uidSize = 0;
        std::uint32_t bodySize = 0;
        std::uint32_t reader = 0;
    };

    /// Room for `size` bytes that lasts as long as the result, moved or not.
    char* keep(size_t size);

    std::vector<Row> m_rows;
    size_t m_next = 0;
    /// A result has a reader for each selection at most.
    std::vector<std::shared_ptr<const CRowReader>> m_readers;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    /// The bytes of the last block that hold rows, and its size.
    size_t m_lastUsed = 0;
    size_t m_lastSize = 0;
};

} // namespace novix
