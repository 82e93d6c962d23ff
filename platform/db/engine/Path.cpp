/*
 * Resolves a backslash-separated path against the class definitions of a table, then walks it
 * through rows to reach the values. find() feeds the steps in order to follow(), which hands on
 * the classes that the next step may land in and records the kinds, index key and crossing. any()
 * and apply() replay the recorded steps on one row, going through references by way of the view. A
 * path keeps a pointer to that view, which must outlive it.
 */
#include "db/engine/Path.h"

#include "base/MemberNames.h"
#include "base/Text.h"
#include "db/Query.h"
#include "db/engine/Failure.h"

#include <algorithm>

namespace novix::engine
{

namespace
{

constexpr size_t kMaxSteps = kMaxNesting + 2;

} // namespace

/// The objects that some steps of a path may lead to.
struct Path::Scope
{
    /// Before the first step: the classes of the table.
    const std::vector<const CClassDefinition*>* table = nullptr;
    /// After it: the classes that the references, and the owned objects, of the last step are declared with.
    std::set<std::string_view> targets;
    std::set<std::string_view> owned;

    // From the table, only its own classes count. After that, any class that is of a declared kind
    // counts for an owned object, but for a reference it must also have a table.
    std::vector<const CFieldDefinition*> fieldsNamed(std::string_view name, const COMISchemaClassMgr& classes) const
    {
        std::vector<const CFieldDefinition*> fields;
        if (table)
        {
            for (const auto* definition : *table)
                if (const auto* field = definition->FindField(name))
                    fields.push_back(field);
            return fields;
        }
        for (const auto& entry : classes.GetClasses())
        {
            const CClassDefinition& definition = entry.second;
            const auto isBase = [&](std::string_view base) { return classes.IsKindOf(definition, base); };
            const auto* field = definition.FindField(name);
            if (field && (std::ranges::any_of(owned, isBase) ||
                          (!definition.table.empty() && std::ranges::any_of(targets, isBase))))
                fields.push_back(field);
        }
        return fields;
    }
};

ValueKind kindOf(EFieldValueType type)
{
    if (type == EFieldValueType::String || type == EFieldValueType::Reference)
        return kText;
    return type == EFieldValueType::Bool ? kBool : kNumber;
}

std::optional<Path> Path::find(const View& view, std::string_view table, std::string_view text)
{
    const auto& classes = view.classesOf(table);
    // A text with n separators has n + 1 steps, so at most kMaxSteps steps pass, which also bounds
    // the recursion of a walk.
    if (static_cast<size_t>(std::ranges::count(text, '\\')) >= kMaxSteps)
        return std::nullopt;

    Path path(view, table);
    Scope scope{&classes};
    auto steps = vxSplit(text, '\\');
    for (auto& step : steps)
    {
        // The mark of a reference tells nothing that the classes do not.
        if (step.starts_with('@'))
            step.erase(0, 1);
        scope = path.follow(scope, step, &step == &steps.back());
    }
    // Taken from the split text, since m_steps lacks a final UID that follow() settled early. If a
    // is a reference in a\b\c, the crossing step is 1 and the rest is b\c.
    if (path.m_crossing)
        path.m_crossing->rest =
            vxJoin({steps.begin() + static_cast<std::ptrdiff_t>(path.m_crossingStep), steps.end()}, "\\");
    // No kind is set if a step matched no field, or if the last one led only to owned objects.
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
    const auto fields = scope.fieldsNamed(step, m_view->classes());
    m_endsInUid = NamesTheUid(step, !fields.empty());
    // A name or UID can end a path without being a declared field. For a UID right after a
    // reference, the key and the steps stay at the reference, so that its own index entries serve.
    if (isLast && (scope.table || !scope.targets.empty()) && (step == g_szNOVI_NAME || m_endsInUid))
    {
        m_kinds.set(kText);
        if (scope.table)
            m_column = m_endsInUid ? Column::Uid : Column::Name;
        // The row has its name and UID in columns, and a reference holds its target's UID itself.
        if (scope.table || (m_endsInUid && scope.owned.empty()))
            return {};
    }

    // Must come before the step is recorded: the crossing takes the key of the reference itself
    // and the position of the step after it.
    if (!scope.targets.empty() && !m_leavesObject)
        cross(scope);
    m_leavesObject |= !scope.targets.empty();
    m_steps.push_back(step);
    m_key = fieldKey(m_key, step);
    m_endsInWeakReference = false;

    Scope next;
    for (const auto* field : fields)
    {
        m_isSingleValued &= !field->isContainer;
        if (field->type == EFieldValueType::Object)
            next.owned.insert(field->className);
        else if (isLast)
        {
            m_kinds.set(kindOf(field->type));
            // Disagreement sticks: String, then Bool, gives None, and a further String does not
            // bring it back.
            m_type = m_type.value_or(field->type) == field->type ? field->type : EFieldValueType::None;
        }
        if (field->type == EFieldValueType::Reference)
        {
            next.targets.insert(field->className);
            m_endsInWeakReference |= !field->IsStrong();
        }
    }
    return next;
}

void Path::cross(const Scope& scope)
{
    // The objects that the references lead to are found first only where nothing but references leads on.
    m_mayCross &= scope.owned.empty();
    if (!m_mayCross)
        return;
    Crossing crossing{m_key, {}, {}};
    for (const auto& entry : m_view->classes().GetClasses())
    {
        const CClassDefinition& definition = entry.second;
        const auto isBase = [&](std::string_view base) { return m_view->classes().IsKindOf(definition, base); };
        if (!definition.table.empty() && std::ranges::any_of(scope.targets, isBase))
            crossing.tables.insert(definition.table);
    }
    m_crossing = std::move(crossing);
    m_crossingStep = m_steps.size();
}

void Path::writeCall(Sql& sql, const RowFunction& function) const
{
    // Indexed by Column, so the order must match that enum. The owner is 0 for a name or UID, as
    // any() passes those on without using it.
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
    Walk walk{visit};
    // The first field is read here, so the walk goes on at step 1.
    return anyIn(readField(column, m_steps.front(), m_view->classes(), m_view->referenceFilter(owner)), 1, walk);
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

bool Path::anyIn(const CFieldValue& value, size_t step, Walk& walk) const
{
    return std::ranges::any_of(itemsOf(value), [&](const CFieldValue& item) {
        const auto* owned = std::get_if<CObj>(&item);
        if (step == m_steps.size())
            return !owned && walk.visit(item);
        if (owned)
            return anyIn(*owned, step, walk);
        const auto* reference = std::get_if<CRef>(&item);
        // A reference met again at the same step is skipped: its first walk accepted nothing, or
        // the search would have ended. At another step it is followed again, because a different
        // part of the path remains.
        if (!reference || !walk.followed.emplace(step, reference->uid).second)
            return false;
        const auto target = m_view->find(reference->uid);
        return target && anyIn(target->object, step, walk);
    });
}

bool Path::anyIn(const CObj& object, size_t step, Walk& walk) const
{
    const std::string& name = m_steps[step];
    // An object without a table, which can only be an owned one, has its last step read as an
    // ordinary field.
    if (step + 1 == m_steps.size() && !object.GetTableName().empty())
    {
        if (name == g_szNOVI_NAME)
            return walk.visit(object.GetName());
        if (m_endsInUid)
            return walk.visit(object.GetObjectUid());
    }
    return anyIn(object.GetField(name), step + 1, walk);
}

} // namespace novix::engine
