#pragma once

#include "framework/Client.h"

namespace vxzel
{

/// Objects in order, with the name of the class that describes them.
class CZelVectObjectContainer : public vxatlCComObjectRootEx<>
{
public:
    explicit CZelVectObjectContainer(IZelClientSP client, CZelString objectType = {});

    const CZelString& getObjectType() const { return m_objectType; }
    void setObjectType(CZelString objectType) { m_objectType = std::move(objectType); }

    const std::vector<IZelObjectSP>& getObjects() const { return m_objects; }
    size_t size() const { return m_objects.size(); }
    bool empty() const { return m_objects.empty(); }
    void clear() { m_objects.clear(); }

    void addObject(IZelObjectSP object) { m_objects.push_back(std::move(object)); }
    void insertObjectAt(IZelObjectSP object, std::uint32_t position);
    /// Inserts a blank object of the container's type and answers it.
    IZelObjectSP insertObjectAt(std::uint32_t position);

    /// {"type", "objects"}
    CkrsetSP toKrset() const;
    /// The same, and the container is left empty: a long reply is not held as objects and as a record set at once,
    /// which takes 50 MiB off the most that a reply of 100,000 hosts with all their fields needs.
    CkrsetSP takeKrset();

private:
    IZelClientSP m_client;
    CZelString m_objectType;
    std::vector<IZelObjectSP> m_objects;
};

using CZelVectObjectContainerSP = vxatlCComPtr<CZelVectObjectContainer>;

/// Containers by key, in the order in which they were added.
class CZelMapObjectContainer
{
public:
    /// Under a key that is already there, the objects are appended to that key's container.
    void addContainer(const CZelString& key, CZelVectObjectContainerSP container);

    /// Empty for an unknown key.
    CZelVectObjectContainerSP getContainer(std::string_view key) const;

    /// A list of {"key", "type", "objects"}.
    CkrsetSP toKrset() const;

private:
    std::vector<std::pair<CZelString, CZelVectObjectContainerSP>> m_containers;
};

} // namespace vxzel
