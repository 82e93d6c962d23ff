#pragma once

#include "IZelNovixCodeQueryHandler.h"
#include "IZelQueryDefinition.h"
#include "IZelTransactionManager.h"

/// The base of a query handler component. It keeps what the query manager tells it, and stands for a handler that
/// answers at once, with rows, and reads no table. A component adds its CLSID and `runQuery`, or `getResultKind` and
/// `fetchObjects`.
class CZelQueryHandlerBase : public vxatlCComCoClass<IZelNovixCodeQueryHandler>
{
public:
    vxStatus init(const IZelFrameworkSP& a_spFramework) override
    {
        m_spFramework = a_spFramework;
        return vxS_OK;
    }

    vxStatus fetchObjects(const CZelQueryRun&, const vxzel::CZelString&, std::vector<vxzel::IZelObjectSP>&,
                          IZelLiveQueryNotifMsgSender*, CZelFailure& a_oFailure) override
    {
        return refuse(a_oFailure, "The query handler gives no objects");
    }

    vxStatus runQuery(const CZelQueryRun&, novix::CQueryResult&, CZelFailure& a_oFailure) override
    {
        return refuse(a_oFailure, "The query handler gives no rows");
    }

    EResultKind getResultKind() const override { return EResultKind::Rows; }
    bool getDatabaseName(std::string&) const override { return false; }

    bool complyWithQuery(const IZelQueryDefinitionSP&, vxzelserver::IZelQueryExecution&, const std::string&,
                         const CkrsetSP&) override
    {
        return false;
    }

    vxStatus initTablesNames(const IZelQueryDefinitionSP&, vxzelserver::IZelQueryExecution&, CZelFailure&) override
    {
        return vxS_OK;
    }

    bool isAsync() const override { return false; }

    void setRequestHandler(CZelBaseReqHandler* a_pRequestHandler) override
    {
        m_oCaller.requestHandler = a_pRequestHandler;
    }
    void setQueryManager(IZelQueryManager* a_pQueryManager) override { m_pQueryManager = a_pQueryManager; }
    void setLive(bool a_bLive) override { m_oCaller.isLive = a_bLive; }
    void setLiveId(const vxzel::CZelString& a_sLiveId) override { m_oCaller.liveId = a_sLiveId; }
    void setQueryId(const vxzel::CZelString& a_sQueryId) override { m_sQueryId = a_sQueryId; }

    void setPaging(bool a_bPaged, std::uint32_t a_uOffset) override
    {
        m_bPaged = a_bPaged;
        m_uOffset = a_uOffset;
    }

protected:
    /// The default transaction, which shows the client's own draft.
    novix::CTransaction& getTransaction() const
    {
        return m_spFramework->get(&IZelFramework::getTransactionManager)->getTransaction()->getNovixTransaction();
    }

    /// The failure of a handler that was chosen for a query that it cannot run.
    static vxStatus refuse(CZelFailure& a_oFailure, vxzel::CZelString a_sReason)
    {
        a_oFailure = {.code = ResultCode::NoQueryHandler, .details = std::move(a_sReason)};
        return vxE_NOTIMPL;
    }

    IZelFrameworkSP m_spFramework;
    IZelQueryManager* m_pQueryManager = nullptr;
    CZelQueryCaller m_oCaller;
    vxzel::CZelString m_sQueryId;
    bool m_bPaged = false;
    std::uint32_t m_uOffset = kNoOffset;
};
