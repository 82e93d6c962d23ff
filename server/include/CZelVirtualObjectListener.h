#pragma once

#include "IZelVirtualObjectListener.h"

class CZelLiveObjectEntity;

/// Passes what happens to a virtual object on to the senders and listeners of its live object.
class CZelVirtualObjectListener final : public vxatlCComObjectRootEx<IZelVirtualObjectListener>
{
public:
    explicit CZelVirtualObjectListener(CZelLiveObjectEntity& a_oOwner) : m_oOwner(a_oOwner) {}

    void objectUpdated(novix::CTransaction& a_oTransaction, const vxzel::IZelObjectSP& a_spObject,
                       CZelDropList& a_vDropList, const CkrsetSP& a_spChangeSet) override;
    void objectDeleted(const vxzel::CZelString& a_sUid, CZelDropList& a_vDropList) override;
    void verifyObjCompliance(novix::CTransaction& a_oTransaction, const vxzel::IZelObjectSP& a_spObject,
                             CZelDropList& a_vDropList, const CkrsetSP& a_spChangeSet) override;

private:
    const vxzel::CZelString& _getMainUid() const;
    void _derefObjectUpdated(const vxzel::IZelObjectSP& a_spObject);
    void _derefObjectDeleted(const vxzel::CZelString& a_sUid);
    void _dropIfUnwatched(CZelDropList& a_vDropList) const;

    CZelLiveObjectEntity& m_oOwner;
};
