#pragma once

#include "CZelSharedText.h"
#include "IZelLiveObjectEntity.h"

#include <unordered_map>

class CZelDBNotificationManager;

/// The live objects that one live query or one page holds, by main UID, each with the query's listener registered.
/// Destroying it lets them go, so a query or page that fails half-way through its rows keeps none.
class CZelLiveRows
{
public:
    /// The query and the listener may be empty. `a_szHolder` names the holder's destructor in traces.
    CZelLiveRows(CZelDBNotificationManager& a_oManager, vxzel::CZelString a_sQueryID,
                 const IZelQueryDefinition* a_pQuery, IZelLiveObjectListenerSP a_spListener, const char* a_szHolder);
    CZelLiveRows(const CZelLiveRows&) = delete;
    CZelLiveRows& operator=(const CZelLiveRows&) = delete;
    ~CZelLiveRows();

    /// A row that is here already, as when both operands of a union deliver it, is taken in once. Throws when the
    /// query holds the row elsewhere. Answers the row's live object.
    const IZelLiveObjectEntity& takeIn(const CZelVirtualObjectInfoSP& a_spObject);

    /// Takes the listener off the row, and drops the live object when nobody else watches it. False for an unknown row.
    bool letGo(const vxzel::CZelString& a_sUid);

    /// For a row whose live object is itself about to remove the listener.
    void forget(const vxzel::CZelString& a_sUid) { m_moUid2LiveObject.erase(a_sUid); }

    bool has(const vxzel::CZelString& a_sUid) const { return m_moUid2LiveObject.contains(a_sUid); }
    size_t size() const { return m_moUid2LiveObject.size(); }

private:
    void _release(IZelLiveObjectEntity& a_oLiveObject);

    struct CRow
    {
        /// What the row's entry is filed under.
        CZelSharedText m_oUid;
        IZelLiveObjectEntitySP m_spLiveObject;
    };

    std::unordered_map<std::string_view, CRow, CZelTextHash> m_moUid2LiveObject;
    CZelDBNotificationManager& m_oManager;
    vxzel::CZelString m_sQueryID;
    const IZelQueryDefinition* m_pQuery;
    IZelLiveObjectListenerSP m_spListener;
    const char* m_szHolder;
};
