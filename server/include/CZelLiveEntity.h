#pragma once

#include "IZelLiveEntity.h"

/// Gives a live entity its id and its reference count. The first interface derives from IZelLiveEntity.
template <class... Interfaces>
class CZelLiveEntity : public vxatlCComObjectRootEx<Interfaces...>
{
public:
    explicit CZelLiveEntity(vxzel::CZelString a_sID) : m_sID(std::move(a_sID)) {}

    // Listeners and rows point back to their entity.
    CZelLiveEntity(const CZelLiveEntity&) = delete;
    CZelLiveEntity& operator=(const CZelLiveEntity&) = delete;

    const vxzel::CZelString& getID() const override { return m_sID; }
    void setID(vxzel::CZelString a_sID) override { m_sID = std::move(a_sID); }

private:
    vxzel::CZelString m_sID;
};
