/*
 * Collects objects for a reply and turns them into record sets. A vector container holds either
 * the objects themselves or, after keepFormsOnly(), just the record set made from each; a row
 * source can stand in for both. Writing goes through shared templates that copy from const
 * containers and empty the others, which is the difference between toKrset() and takeKrset(). The
 * map container groups vector containers by key and writes them as one list.
 */
#include "framework/Containers.h"

#include "framework/Position.h"
#include "framework/RecordSets.h"

#include <type_traits>
#include <utility>

namespace vxzel
{

namespace
{

constexpr char kKeyMember[] = "key";
constexpr char kTypeMember[] = "type";
constexpr char kObjectsMember[] = "objects";

/// Lets go of each object once its form is made when it may: those that nobody else holds then go one by one.
template <class Objects>
void writeContainer(const CZelString& type, Objects& objects, krset& set)
{
    auto list = krobj_newlist();
    list->reserve(objects.size());
    for (auto& object : objects)
    {
        list->append({}, zelObject2krset(*object));
        // Constness picks the behaviour: toKrset() passes const members and keeps its objects,
        // while takeKrset() passes mutable ones and drops each object here.
        if constexpr (!std::is_const_v<Objects>)
            object = nullptr;
    }
    krobj_put(set, kTypeMember, type);
    set.append(kObjectsMember, std::move(list));
}

/// Hands the forms on, or shares them: sets that were handed on are not changed.
template <class Forms>
void writeForms(const CZelString& type, Forms& forms, krset& set)
{
    auto list = krobj_newlist();
    list->reserve(forms.size());
    for (auto& form : forms)
    {
        // Shared forms stay in the container as well as in the list, so a change made through one
        // would show in the other.
        if constexpr (std::is_const_v<Forms>)
            list->append({}, form);
        else
            list->append({}, std::move(form));
    }
    krobj_put(set, kTypeMember, type);
    set.append(kObjectsMember, std::move(list));
}

// Both vectors are passed, but only the one that the mode names is written.
template <class Objects, class Forms>
void writeEither(const CZelString& type, bool keepsFormsOnly, Objects& objects, Forms& forms, krset& set)
{
    if (keepsFormsOnly)
        writeForms(type, forms, set);
    else
        writeContainer(type, objects, set);
}

} // namespace

CZelVectObjectContainer::CZelVectObjectContainer(IZelClientSP client, CZelString objectType)
    : m_client(std::move(client)), m_objectType(std::move(objectType))
{}

void CZelVectObjectContainer::keepFormsOnly()
{
    m_keepsFormsOnly = true;
    // The objects are moved out of the member first, so m_objects is empty from here on. Objects
    // added earlier become forms in their old order; a second call finds none and changes nothing.
    for (auto& object : std::exchange(m_objects, {}))
        m_forms.push_back(zelObject2krset(*object));
}

void CZelVectObjectContainer::clear()
{
    // Mode and object type stay, so a container of forms goes on taking forms.
    m_objects.clear();
    m_forms.clear();
    m_rows = nullptr;
}

void CZelVectObjectContainer::insertObjectAt(IZelObjectSP object, std::uint32_t position)
{
    // The form is a snapshot: later changes to the object do not reach the container.
    if (m_keepsFormsOnly)
        insertAt(m_forms, zelObject2krset(*object), position);
    else
        insertAt(m_objects, std::move(object), position);
}

IZelObjectSP CZelVectObjectContainer::insertObjectAt(std::uint32_t position)
{
    if (m_keepsFormsOnly)
        throw CZelException(EZelExceptionCode::IllegalState, "A container of forms takes no blank object");
    IZelObjectSP object = m_client->createBlankObject(m_objectType);
    // The pointer is copied, not moved, so that container and caller share one object and what the
    // caller fills in shows up here.
    insertObjectAt(object, position);
    return object;
}

void CZelVectObjectContainer::takeRowsAsWritten(std::unique_ptr<krsource> rows)
{
    if (!m_keepsFormsOnly || !empty())
        throw CZelException(EZelExceptionCode::IllegalState, "Only an empty container of forms takes rows as written");
    m_rows = std::move(rows);
}

CkrsetSP CZelVectObjectContainer::toKrset() const
{
    // A const method cannot give the source away, and reading it here would use it up.
    if (m_rows)
        throw CZelException(EZelExceptionCode::IllegalState, "The rows that are made as written are taken once");
    auto set = krobj_new();
    writeEither(m_objectType, m_keepsFormsOnly, m_objects, m_forms, *set);
    return set;
}

CkrsetSP CZelVectObjectContainer::takeKrset()
{
    auto set = krobj_new();
    if (m_rows)
    {
        krobj_put(*set, kTypeMember, m_objectType);
        // The move leaves m_rows empty, so a second call writes an empty list by the ordinary way.
        set->append(kObjectsMember, krobj_newsource(std::move(m_rows)));
        return set;
    }
    writeEither(m_objectType, m_keepsFormsOnly, m_objects, m_forms, *set);
    // Writing leaves the vectors at their old length with spent pointers: after three objects
    // size() would still be 3.
    clear();
    return set;
}

void CZelMapObjectContainer::addContainer(const CZelString& key, CZelVectObjectContainerSP container)
{
    // The container already under the key keeps its own object type; that of the added one is not
    // compared.
    const CZelVectObjectContainerSP present = getContainer(key);
    if (!present)
    {
        m_containers.emplace_back(key, std::move(container));
        return;
    }
    // A copy, since the two may be one container.
    for (auto objects = container->getObjects(); auto& object : objects)
        present->addObject(std::move(object));
}

CZelVectObjectContainerSP CZelMapObjectContainer::getContainer(std::string_view key) const
{
    // addContainer keeps the keys unique, so the first match is the only one.
    for (const auto& [candidate, container] : m_containers)
        if (candidate == key)
            return container;
    return nullptr;
}

CkrsetSP CZelMapObjectContainer::toKrset() const
{
    auto list = krobj_newlist();
    for (const auto& [key, container] : m_containers)
    {
        auto entry = krobj_new();
        krobj_put(*entry, kKeyMember, key);
        // The containers are reached through const getters, so they keep their content and the map
        // can be written again.
        writeEither(container->getObjectType(), container->keepsFormsOnly(), container->getObjects(),
                    container->getForms(), *entry);
        list->append({}, std::move(entry));
    }
    return list;
}

} // namespace vxzel
