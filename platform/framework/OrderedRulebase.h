#pragma once

#include "framework/Containers.h"

namespace vxzel
{

/// A rulebase as it is read: its object, its placements, and at each placement's index the entity that it places.
struct IZelOrderedRulebase : vxIUnknown
{
    virtual const IZelObjectSP& getObject() const = 0;
    virtual const CZelVectObjectContainerSP& getEliContainer() const = 0;
    virtual const CZelVectObjectContainerSP& getEntityContainer() const = 0;
};

using IZelOrderedRulebaseSP = vxatlCComPtr<IZelOrderedRulebase>;

class CZelOrderedRulebase final : public vxatlCComObjectRootEx<IZelOrderedRulebase>
{
public:
    const IZelObjectSP& getObject() const override { return m_object; }
    const CZelVectObjectContainerSP& getEliContainer() const override { return m_elis; }
    const CZelVectObjectContainerSP& getEntityContainer() const override { return m_entities; }

    void setObject(IZelObjectSP object) { m_object = std::move(object); }
    void setEliContainer(CZelVectObjectContainerSP elis) { m_elis = std::move(elis); }
    void setEntityContainer(CZelVectObjectContainerSP entities) { m_entities = std::move(entities); }

private:
    IZelObjectSP m_object;
    CZelVectObjectContainerSP m_elis;
    CZelVectObjectContainerSP m_entities;
};

} // namespace vxzel
