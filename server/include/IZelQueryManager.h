#pragma once

#include "CZelFailure.h"
#include "CZelQueryRequest.h"
#include "db/Object.h"

#include <map>

class CZelResultSetElement;
class CZelVirtualObjectInfo;
struct IZelQueryDefinition;
struct IZelServerNotificationManager;

using CZelVirtualObjectInfoSP = vxatlCComPtr<CZelVirtualObjectInfo>;
using IZelQueryDefinitionSP = vxatlCComPtr<IZelQueryDefinition>;

/// The objects that were reached through references, by UID. A caller keeps one for the rows of one result.
using CZelObjectCache = std::map<std::string, novix::CObj, std::less<>>;

/// Runs queries in the default transaction, and makes the objects of dynamic schemas.
struct IZelQueryManager : vxIUnknown
{
    /// Never throws: every failure is a status, told in `a_oFailure`.
    virtual vxStatus executeQuery(const CZelQueryRequest& a_oRequest, CZelQueryOutcome& a_oOutcome,
                                  CZelFailure& a_oFailure) = 0;

    /// Runs the page around the row `a_uIndex` of the paged query that the caller's live id names; a live caller
    /// without an id opens one. Throws when there is no such paged query, or a page already holds that row.
    virtual vxStatus executePagedQuery(CZelQueryRequest a_oRequest, std::uint32_t a_uIndex, CZelPageOutcome& a_oOutcome,
                                       CZelFailure& a_oFailure) = 0;

    /// Always throws NotImplemented.
    virtual void dereferenceUidList(const std::vector<std::string>& a_vUids, const vxzel::CZelString& a_sClassName,
                                    const std::vector<CZelResultSetElement>& a_vResultSet,
                                    vxzel::CZelVectObjectContainer& a_oContainer,
                                    std::vector<CZelVirtualObjectInfoSP>& a_vInfos) = 0;

    /// Fills `a_oObject`, a blank object of the result set's dynamic schema, and gives `a_oInfo` its main UID,
    /// dependents, MD5 and result set. Failures are vxzel::CZelException.
    virtual void extractDynamicSchemeBasedObject(const novix::CObj& a_oSource,
                                                 const std::vector<CZelResultSetElement>& a_vResultSet,
                                                 vxzel::IZelObject& a_oObject, CZelVirtualObjectInfo& a_oInfo,
                                                 CZelObjectCache& a_oCache) = 0;
    virtual void extractDynamicSchemeBasedObject(const std::string& a_sUid,
                                                 const std::vector<CZelResultSetElement>& a_vResultSet,
                                                 vxzel::IZelObject& a_oObject, CZelVirtualObjectInfo& a_oInfo,
                                                 CZelObjectCache& a_oCache) = 0;

    /// The name of the dynamic schema whose fields are these elements. The schema is made when it is new.
    virtual vxzel::CZelString buildSchema(const std::vector<CZelResultSetElement>& a_vResultSet) = 0;

    /// Whether the object satisfies a definition that has been run, read through the default transaction; throws
    /// without one. The handler and the change set may be null.
    virtual bool complyWithQuery(const IZelQueryDefinitionSP& a_spDefinition, const std::string& a_sUid,
                                 CZelBaseReqHandler* a_pRequestHandler, const CkrsetSP& a_spChangeSet) = 0;

    /// For a live caller, registers the rows as a page of its paged query, or else as a live query. Answers the id of
    /// that query.
    virtual vxzel::CZelString _addLiveQuery(const IZelQueryDefinitionSP& a_spDefinition,
                                            const CZelQueryCaller& a_oCaller,
                                            const std::vector<CZelVirtualObjectInfoSP>& a_vInfos) = 0;

    /// The same for a caller that has no default transaction to name the database.
    virtual vxzel::CZelString addLiveQuery(const IZelQueryDefinitionSP& a_spDefinition,
                                           const CZelQueryCaller& a_oCaller, const std::string& a_sDbName,
                                           const std::vector<CZelVirtualObjectInfoSP>& a_vInfos) = 0;

    virtual IZelServerNotificationManager* getNotifyManager() const = 0;
};
