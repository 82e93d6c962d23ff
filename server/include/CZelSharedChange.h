#pragma once

#include "CZelLiveObjectReader.h"
#include "CZelVirtualObjectInfo.h"
#include "db/Database.h"

#include <functional>
#include <map>

/// What the listeners of one change would each work out alike while their views are the same saved state: the rows
/// read again and the verdicts of conditions. It lives as long as the change's notifications, and a listener draws on
/// it only while its view is the saved state that the first to draw on it saw, so nothing outlives the save that made
/// it or reaches a view with a draft.
class CZelSharedChange
{
public:
    using CReadObject = CZelLiveObjectReader::CReadObject;

    explicit CZelSharedChange(CObjAuditSP a_spAudit) : m_spAudit(std::move(a_spAudit)) {}

    bool isOf(const CObjAudit& a_oAudit) const { return m_spAudit.get() == &a_oAudit; }

    /// Null unless the listener's view may use what is kept here.
    CZelSharedChange* forView(CSrvDbMgr& a_oDatabase, const CkrsetSP& a_spView);

    /// The object that `a_fRead` makes, read once for all when it is a query's row. A failure is not kept.
    CReadObject reload(const CZelVirtualObjectInfo& a_oObject, const std::function<CReadObject()>& a_fRead);

    /// The verdict that `a_fTest` gives, tested once for all. A failure is not kept.
    bool complies(const IZelQueryDefinition& a_oQuery, const std::string& a_sUid, const std::function<bool()>& a_fTest);

    /// Whether the verdict on a query depends on nothing but the view and the object.
    static bool isPlainTableQuery(const IZelQueryDefinition& a_oQuery);

private:
    CObjAuditSP m_spAudit;
    CSrvDbMgr* m_pDatabase = nullptr;
    std::uint64_t m_uSaves = 0;
    std::map<std::string, CReadObject, std::less<>> m_moObjects;
    std::map<std::string, bool, std::less<>> m_mbVerdicts;
};
