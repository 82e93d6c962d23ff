#pragma once

#include "IZelNovixCodeQueryHandler.h"
#include "IZelQueryDefinitionFactory.h"

namespace vxzel
{
class CZELQueryFactoryState;
}

/// Turns the id or the text of a query into a definition, has a query handler component run it, and makes framework
/// objects of the rows. It caches the definitions of configured queries, and never an answer.
class CZelQueryManager final : public vxatlCComObjectRootEx<IZelQueryManager, vxzelserver::IZelQueryDefinitionFactory,
                                                            vxzelserver::IZelQueryExecution>
{
public:
    static constexpr std::string_view g_sCOUNT = IZelQueryDefinition::kCountName;

    /// The auxiliary text of a definition that stands for the distinct values of a query. Its text alone cannot say
    /// that a value which several operands of a union have makes one row.
    static constexpr char g_szDISTINCT_VALUES[] = "distinct-vals";

    explicit CZelQueryManager(IZelFrameworkSP a_spFramework);
    /// A manager without a framework must not be initialised.
    CZelQueryManager();
    ~CZelQueryManager() override;

    vxStatus init();

    /// Whether one of the columns is named "count".
    static bool isCountQuery(const IZelQueryDefinition& a_oDefinition)
    {
        for (const CZelResultSetElement& l_oElement : a_oDefinition.getResultSet())
            if (l_oElement.getZelFlatName() == g_sCOUNT)
                return true;
        return false;
    }

    /// The SELECTs of a union from left to right; of any other definition, itself.
    static std::vector<IZelQueryDefinitionSP> getSimpleQueries(const IZelQueryDefinitionSP& a_spDefinition);

    /// The text of the variant that the modifiers ask for; empty when they name none.
    static vxzel::CZelString applyQueryModifiers(const IZelQueryDefinitionSP& a_spDefinition,
                                                 const vxzel::CZelParamsHolder& a_oModifiers);
    static vxzel::CZELQueryFactoryState createQueryFactoryState(const IZelQueryDefinitionSP& a_spDefinition);

    static void _updateVOInfoByDynamicScheme(const std::vector<CZelResultSetElement>& a_vResultSet,
                                             const vxzel::IZelObject& a_oObject, CZelVirtualObjectInfo& a_oInfo);

    vxStatus executeQuery(const CZelQueryRequest& a_oRequest, CZelQueryOutcome& a_oOutcome,
                          CZelFailure& a_oFailure) override;
    vxStatus executePagedQuery(CZelQueryRequest a_oRequest, std::uint32_t a_uIndex, CZelPageOutcome& a_oOutcome,
                               CZelFailure& a_oFailure) override;
    void dereferenceUidList(const std::vector<std::string>& a_vUids, const vxzel::CZelString& a_sClassName,
                            const std::vector<CZelResultSetElement>& a_vResultSet,
                            vxzel::CZelVectObjectContainer& a_oContainer,
                            std::vector<CZelVirtualObjectInfoSP>& a_vInfos) override;
    void extractDynamicSchemeBasedObject(const novix::CObj& a_oSource,
                                         const std::vector<CZelResultSetElement>& a_vResultSet,
                                         vxzel::IZelObject& a_oObject, CZelVirtualObjectInfo& a_oInfo,
                                         CZelObjectCache& a_oCache) override;
    void extractDynamicSchemeBasedObject(const std::string& a_sUid,
                                         const std::vector<CZelResultSetElement>& a_vResultSet,
                                         vxzel::IZelObject& a_oObject, CZelVirtualObjectInfo& a_oInfo,
                                         CZelObjectCache& a_oCache) override;
    vxzel::CZelString buildSchema(const std::vector<CZelResultSetElement>& a_vResultSet) override;
    bool complyWithQuery(const IZelQueryDefinitionSP& a_spDefinition, const std::string& a_sUid,
                         CZelBaseReqHandler* a_pRequestHandler, const CkrsetSP& a_spChangeSet) override;
    vxzel::CZelString _addLiveQuery(const IZelQueryDefinitionSP& a_spDefinition, const CZelQueryCaller& a_oCaller,
                                    const std::vector<CZelVirtualObjectInfoSP>& a_vInfos) override;
    vxzel::CZelString addLiveQuery(const IZelQueryDefinitionSP& a_spDefinition, const CZelQueryCaller& a_oCaller,
                                   const std::string& a_sDbName,
                                   const std::vector<CZelVirtualObjectInfoSP>& a_vInfos) override;
    IZelServerNotificationManager* getNotifyManager() const override { return m_spNotificationManager.get(); }

    IZelQueryDefinitionSP createQueryDefinition() const override;
    IZelQueryDefinitionSP createUnionQueryDefinition(const IZelQueryDefinitionSP& a_spLeft,
                                                     const IZelQueryDefinitionSP& a_spRight) const override;

    vxStatus executeQuery(const IZelQueryDefinitionSP& a_spDefinition,
                          const std::vector<vxzel::tVariable>& a_vVariables, const CZelQueryCaller& a_oCaller,
                          novix::CQueryResult& a_oResult, bool& a_bAsync, CZelFailure& a_oFailure) override;
    vxStatus initTablesNames(const IZelQueryDefinitionSP& a_spDefinition, CZelFailure& a_oFailure) override;
    vxzel::IZelObjectSP createZelObject(const vxzel::CZelString& a_sClassName) override;

private:
    IZelFrameworkSP m_spFramework;
    vxzel::IZelClientSP m_spZelClient;
    vxzelserver::IZelServerConfigManagerSP m_spConfigManager;
    IZelServerNotificationManagerSP m_spNotificationManager;
    IZelObjectStorageManagerSP m_spObjectStorageManager;
    vxzelserver::IZelTransactionManagerSP m_spTransactionManager;
    /// By query id. Only clones are run.
    std::map<vxzel::CZelString, IZelQueryDefinitionSP> m_moQueryCache;
};
