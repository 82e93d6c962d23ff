#pragma once

#include "IZelLiveObjectListener.h"

class CZelLiveQueryEntity;

/// Decides for a live query whether a changed row still belongs to it, and tells the query's sessions.
class CZelLiveObjectListener final : public vxatlCComObjectRootEx<IZelLiveObjectListener>
{
public:
    explicit CZelLiveObjectListener(CZelLiveQueryEntity& a_oQuery) : m_oQuery(a_oQuery) {}

    bool mainObjectUpdated(novix::CTransaction& a_oTransaction, const vxzel::IZelObjectSP& a_spObject,
                           const CkrsetSP& a_spChangeSet) override;
    void mainObjectDeleted(const vxzel::CZelString& a_sUid) override;
    bool verifyObjCompliance(novix::CTransaction& a_oTransaction, const vxzel::IZelObjectSP& a_spObject,
                             const CkrsetSP& a_spChangeSet) override;

    // Both send "deref_add".
    void derefObjectAdded(const vxzel::IZelObjectSP& a_spObject, const vxzel::CZelString& a_sMainUid,
                          const vxzel::CZelFieldPath& a_oPath) override;
    void derefObjectUpdated(const vxzel::IZelObjectSP& a_spObject, const vxzel::CZelString& a_sMainUid,
                            const vxzel::CZelFieldPath& a_oPath) override;

    void derefObjectDeleted(const vxzel::CZelString& a_sDerefUid, const vxzel::CZelString& a_sMainUid,
                            const vxzel::CZelFieldPath& a_oPath) override;

private:
    bool _keepIfCompliant(const char* a_szName, const vxzel::CZelString& a_sUid, const CkrsetSP& a_spChangeSet);

    CZelLiveQueryEntity& m_oQuery;
};
