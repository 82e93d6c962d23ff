/*
 * Turns framework values into record sets, and checks and unpacks the record sets that clients
 * send. The checks of form go through expect(), which throws IllegalArgument, while
 * convertSet2VariablesVect answers false instead. A dereference list is unpacked from the outside
 * in: the manager checks the list and each entry checks its own members, so one misshapen entry
 * makes the whole construction throw.
 */
#include "framework/RecordSets.h"

#include "base/Text.h"
#include "base/Trace.h"

#include <algorithm>

namespace vxzel
{

namespace
{

constexpr char kResultSetMember[] = "result_set";
constexpr char kUidsMember[] = "uids";

bool isRecord(const krset& set)
{
    return !set.isText() && !set.isList();
}

// An empty record passes, since all_of holds when there are no members.
bool holdsNamedTexts(const krset& set)
{
    return isRecord(set) && std::ranges::all_of(set.members(), [](const krset::Member& member) {
               return !member.name.empty() && member.value->isText();
           });
}

void expect(bool holds, std::string_view form)
{
    if (!holds)
        throw CZelException(EZelExceptionCode::IllegalArgument, vxFormat("Expected %s", form));
}

} // namespace

CkrsetSP zelVectObjContainer2krset(const CZelVectObjectContainer& container)
{
    return container.toKrset();
}

CkrsetSP zelStringVector2krset(const std::vector<CZelString>& texts)
{
    auto list = krobj_newlist();
    list->reserve(texts.size());
    for (const auto& text : texts)
        list->append({}, krobj_newtext(text));
    return list;
}

std::vector<CZelString> zelKrset2StringVector(const CkrsetSP& list)
{
    std::vector<CZelString> texts;
    if (!list)
        return texts;
    // The items are all checked before the first is copied.
    expect(list->isList() &&
               std::ranges::all_of(list->members(), [](const auto& item) { return item.value->isText(); }),
           "a list of texts");
    texts.reserve(list->members().size());
    for (const auto& item : list->members())
        texts.push_back(item.value->name());
    return texts;
}

// The texts are appended to what `variables` already holds. The whole set is checked first, so a
// false result leaves the vector untouched.
bool convertSet2VariablesVect(const krset& set, std::vector<tVariable>& variables)
{
    if (!holdsNamedTexts(set))
        return false;
    for (const auto& [name, value] : set.members())
        variables.push_back({name, value->name()});
    return true;
}

void CZelParamsHolder::fromKrset(const krset& set)
{
    expect(holdsNamedTexts(set), "parameters that are named texts");
    // Parameters already held stay unless the set has the same name. A refused set changes
    // nothing, as the check comes before the loop.
    for (const auto& [name, value] : set.members())
        addParam(name, value->name());
}

void CZelParamsHolder::addParam(const CZelString& name, CZelString value)
{
    m_params[name] = std::move(value);
}

const CZelString& CZelParamsHolder::getParam(std::string_view name) const
{
    // Static, because the caller receives a reference that has to stay valid after the return.
    static const CZelString kAbsent;
    const auto found = m_params.find(name);
    return found == m_params.end() ? kAbsent : found->second;
}

CZelDereferenceRequest::CZelDereferenceRequest(const krset& entry)
    : m_resultSet(krobj_gettext(entry, kResultSetMember)), m_uids(zelKrset2StringVector(entry.get(kUidsMember)))
{
    const CkrsetSP resultSet = entry.get(kResultSetMember);
    expect(isRecord(entry) && (!resultSet || resultSet->isText()), "an entry with a text 'result_set' and 'uids'");
}

CZelString CZelDereferenceRequest::toString() const
{
    return vxFormat("%s of [%s]", m_resultSet, vxJoin(m_uids, ", "));
}

CZelDereferenceRequestMgr::CZelDereferenceRequestMgr(const krset& list)
{
    expect(list.isList(), "a list of dereference requests");
    for (const auto& entry : list.members())
        m_requests.emplace_back(*entry.value);
}

} // namespace vxzel
