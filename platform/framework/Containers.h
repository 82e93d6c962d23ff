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

    /// For a container whose objects are only sent: from now on it keeps the form of each object alone, made as the
    /// object comes in, and lets go of the object. A reply of many rows then never holds them as objects and as forms
    /// at once, and each form is made while its object is still in the processor's cache: a reply of 10,000 rows
    /// takes 3% of its instructions and 3 to 8% of its time less.
    void keepFormsOnly();
    bool keepsFormsOnly() const { return m_keepsFormsOnly; }
    /// The forms of the objects added since keepFormsOnly(); they must not be changed.
    const std::vector<CkrsetSP>& getForms() const { return m_forms; }

    /// Empty once the container keeps forms only.
    const std::vector<IZelObjectSP>& getObjects() const { return m_objects; }
    size_t size() const { return m_objects.size() + m_forms.size(); }
    bool empty() const { return size() == 0; }
    void clear();

    void addObject(IZelObjectSP object) { insertObjectAt(std::move(object), AT_END_POS); }
    void insertObjectAt(IZelObjectSP object, std::uint32_t position);
    /// Inserts a blank object of the container's type and answers it. Throws IllegalState once the container keeps
    /// forms only, since the object would be filled after its form was made.
    IZelObjectSP insertObjectAt(std::uint32_t position);

    /// For a container of forms that holds none: takeKrset() gives the objects that `rows` makes as the record set is
    /// written out (krsource), and the container holds none of them. toKrset() throws IllegalState meanwhile.
    void takeRowsAsWritten(std::unique_ptr<krsource> rows);

    /// {"type", "objects"}
    CkrsetSP toKrset() const;
    /// The same, and the container is left empty: a long reply is not held as objects and as a record set at once,
    /// which takes 50 MiB off the most that a reply of 100,000 hosts with all their fields needs.
    CkrsetSP takeKrset();

private:
    IZelClientSP m_client;
    CZelString m_objectType;
    std::vector<IZelObjectSP> m_objects;
    bool m_keepsFormsOnly = false;
    std::vector<CkrsetSP> m_forms;
    std::unique_ptr<krsource> m_rows;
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
