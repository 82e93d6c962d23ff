#include "framework/Containers.h"

#include "framework/Position.h"
#include "framework/RecordSets.h"

namespace vxzel
{

namespace
{

constexpr char kKeyMember[] = "key";
constexpr char kTypeMember[] = "type";
constexpr char kObjectsMember[] = "objects";

void writeContainer(const CZelVectObjectContainer& container, krset& set)
{
    auto objects = krobj_newlist();
    objects->reserve(container.size());
    for (const auto& object : container.getObjects())
        objects->append({}, zelObject2krset(*object));
    krobj_put(set, kTypeMember, container.getObjectType());
    set.append(kObjectsMember, std::move(objects));
}

} // namespace

CZelVectObjectContainer::CZelVectObjectContainer(IZelClientSP client, CZelString objectType)
    : m_client(std::move(client)), m_objectType(std::move(objectType))
{}

void CZelVectObjectContainer::insertObjectAt(IZelObjectSP object, std::uint32_t position)
{
    insertAt(m_objects, std::move(object), position);
}

IZelObjectSP CZelVectObjectContainer::insertObjectAt(std::uint32_t position)
{
    IZelObjectSP object = m_client->createBlankObject(m_objectType);
    insertObjectAt(object, position);
    return object;
}

CkrsetSP CZelVectObjectContainer::toKrset() const
{
    auto set = krobj_new();
    writeContainer(*this, *set);
    return set;
}

void CZelMapObjectContainer::addContainer(const CZelString& key, CZelVectObjectContainerSP container)
{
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
        writeContainer(*container, *entry);
        list->append({}, std::move(entry));
    }
    return list;
}

} // namespace vxzel
