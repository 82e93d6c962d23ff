#include "db/engine/Path.h"

#include "base/MemberNames.h"
#include "base/Text.h"
#include "db/engine/Failure.h"

#include <algorithm>
#include <set>

namespace novix::engine
{

namespace
{

constexpr size_t kMaxSteps = kMaxNesting + 2;

bool isUidStep(std::string_view step)
{
    return vxEqualsIgnoringCase(step, g_szNOVI_REFUID);
}

} // namespace

/// The classes that an object may have after some steps of a path.
struct Path::Scope
{
    std::set<const CClassDefinition*> classes;
    bool mayBeStored = false;
    bool mayBeOwned = false;
};

Kind kindOf(EFieldValueType type)
{
    if (type == EFieldValueType::String || type == EFieldValueType::Reference)
        return kText;
    return type == EFieldValueType::Bool ? kBool : kNumber;
}

std::optional<Path> Path::find(const View& view, std::string_view table, std::string_view text)
{
    const auto& classes = view.classesOf(table);
    if (static_cast<size_t>(std::ranges::count(text, '\\')) >= kMaxSteps)
        return std::nullopt;

    Path path(view, table);
    Scope scope{{classes.begin(), classes.end()}, true};
    auto steps = vxSplit(text, '\\');
    for (auto& step : steps)
    {
        // The mark of a reference tells nothing that the classes do not.
        if (step.starts_with('@'))
            step.erase(0, 1);
        scope = path.follow(scope, step, &step == &steps.back());
    }
    return path.m_kinds.any() ? std::optional(std::move(path)) : std::nullopt;
}

Path Path::get(const View& view, std::string_view table, std::string_view text)
{
    auto path = find(view, table, text);
    if (!path)
        fail(NOVI_E_INVALID, "The objects of the table '%s' have no field '%s' that holds a value", table, text);
    return std::move(*path);
}

Path::Scope Path::follow(const Scope& scope, const std::string& step, bool isLast)
{
    std::vector<const CFieldDefinition*> fields;
    for (const auto* definition : scope.classes)
        if (const auto* field = definition->FindField(step))
            fields.push_back(field);

    if (isLast && scope.mayBeStored && (step == g_szNOVI_NAME || (isUidStep(step) && fields.empty())))
    {
        m_kinds.set(kText);
        if (m_steps.empty())
            m_column = isUidStep(step) ? Column::Uid : Column::Name;
        // A reference holds its target's UID itself.
        if (isUidStep(step) && !scope.mayBeOwned)
            return {};
    }

    m_leavesObject |= scope.mayBeStored && !m_steps.empty();
    m_steps.push_back(step);
    m_key = fieldKey(m_key, step);
    m_endsInWeakReference = false;

    Scope next;
    for (const auto* field : fields)
    {
        const bool isOwned = field->type == EFieldValueType::Object;
        const bool isReference = field->type == EFieldValueType::Reference;
        m_endsInWeakReference |= isReference && !field->IsStrong();
        if (isLast && !isOwned)
            m_kinds.set(kindOf(field->type));
        if (isLast || !(isOwned || isReference))
            continue;

        (isOwned ? next.mayBeOwned : next.mayBeStored) = true;
        for (const auto& [name, definition] : m_view->classes().GetClasses())
            if ((isOwned || !definition.table.empty()) && m_view->classes().IsKindOf(definition, field->className))
                next.classes.insert(&definition);
    }
    return next;
}

void Path::writeCall(Sql& sql, const RowFunction& function) const
{
    constexpr const char* kCalls[] = {"apply(?, o.name, 0)", "apply(?, o.uid, 0)", "apply(?, o.body, o.owner)"};
    sql.add(kCalls[static_cast<int>(m_column)], &function);
}

std::optional<PathKey> Path::indexKey() const
{
    return m_column == Column::Body && !m_leavesObject ? std::optional(m_key) : std::nullopt;
}

bool Path::isIndexExact() const
{
    return m_kinds.count() == 1 && !(m_endsInWeakReference && m_view->draft());
}

bool Path::any(std::string_view column, Owner owner, const Visit& visit) const
{
    if (m_column != Column::Body)
        return visit(std::string(column));
    return anyIn(readField(column, m_steps.front(), m_view->classes(), m_view->referenceFilter(owner)), 1, visit);
}

Key Path::apply(std::string_view column, Owner owner) const
{
    Key first;
    any(column, owner, [&](const CFieldValue& value) {
        first = keyOf(value);
        return true;
    });
    return first;
}

bool Path::anyIn(const CFieldValue& value, size_t step, const Visit& visit) const
{
    return std::ranges::any_of(itemsOf(value), [&](const CFieldValue& item) {
        const auto* owned = std::get_if<CObj>(&item);
        if (step == m_steps.size())
            return !owned && visit(item);
        if (owned)
            return anyIn(*owned, step, visit);
        const auto* reference = std::get_if<CRef>(&item);
        const auto target = reference ? m_view->find(reference->uid) : std::nullopt;
        return target && anyIn(target->object, step, visit);
    });
}

bool Path::anyIn(const CObj& object, size_t step, const Visit& visit) const
{
    const std::string& name = m_steps[step];
    if (step + 1 == m_steps.size() && !object.GetTableName().empty() && !object.HasField(name))
    {
        if (name == g_szNOVI_NAME)
            return visit(object.GetName());
        if (isUidStep(name))
            return visit(object.GetObjectUid());
    }
    return anyIn(object.GetField(name), step + 1, visit);
}

} // namespace novix::engine
