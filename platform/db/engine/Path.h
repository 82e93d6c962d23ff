#pragma once

#include "db/engine/View.h"

#include <bitset>
#include <set>

namespace novix::engine
{

/// Values of one kind compare with each other.
enum ValueKind
{
    kText,
    kNumber,
    kBool,
    kKindCount
};

ValueKind kindOf(EFieldValueType type);

/// The way from an object of one table to the values that a condition tests, or that rows are sorted or grouped by.
/// As a function of a row it gives the first of those values.
class Path final : public RowFunction
{
public:
    enum class Column
    {
        Name,
        Uid,
        Body
    };

    /// Answers true to end the walk.
    using Visit = std::function<bool(const CFieldValue&)>;

    /// Nothing unless the text leads to a scalar or a reference in some class of the table.
    static std::optional<Path> find(const View& view, std::string_view table, std::string_view text);

    /// Throws NOVI_E_INVALID in place of that.
    static Path get(const View& view, std::string_view table, std::string_view text);

    /// The column of a row in which the path begins.
    Column column() const { return m_column; }

    /// Writes the call of `function` on that column of the row `o`.
    void writeCall(Sql& sql, const RowFunction& function) const;

    /// The kinds of the values. The classes of a table may give one field name several types.
    std::bitset<kKindCount> kinds() const { return m_kinds; }

    /// The type of the values; None when the classes give it several.
    EFieldValueType type() const { return m_type.value_or(EFieldValueType::String); }

    /// Where the index has the values of a field; nothing when they are in another object.
    std::optional<PathKey> indexKey() const;

    /// Whether every entry of the index stands for a value that the view shows.
    bool isIndexExact() const;

    /// Whether an object has at most one value there, in every class of the table.
    bool isSingleValued() const { return m_isSingleValued; }

    /// A path that leaves the object through a reference: where the index has the references, the tables of their
    /// targets, and the rest of the way from a target.
    struct Crossing
    {
        PathKey references;
        std::set<std::string> tables;
        std::string rest;
    };
    const std::optional<Crossing>& crossing() const { return m_crossing; }

    /// Whether `visit` answers true for any of the values in one row.
    bool any(std::string_view column, Owner owner, const Visit& visit) const;

    Key apply(std::string_view column, Owner owner) const override;

private:
    struct Scope;

    /// One row's walk. It follows a reference once at each step, so rings of references cannot make it explode.
    struct Walk
    {
        const Visit& visit;
        std::set<std::pair<size_t, std::string>> followed;
    };

    Path(const View& view, std::string_view table) : m_view(&view), m_key(tableKey(table)) {}

    Scope follow(const Scope& scope, const std::string& step, bool isLast);
    void cross(const Scope& scope);
    bool anyIn(const CFieldValue& value, size_t step, Walk& walk) const;
    bool anyIn(const CObj& object, size_t step, Walk& walk) const;

    const View* m_view;
    std::vector<std::string> m_steps;
    PathKey m_key;
    Column m_column = Column::Body;
    std::bitset<kKindCount> m_kinds;
    /// Unset for a name or a UID.
    std::optional<EFieldValueType> m_type;
    bool m_leavesObject = false;
    bool m_endsInUid = false;
    bool m_endsInWeakReference = false;
    bool m_isSingleValued = true;
    std::optional<Crossing> m_crossing;
    /// Whether the path can still cross into another object at its first reference.
    bool m_mayCross = true;
    size_t m_crossingStep = 0;
};

} // namespace novix::engine
