#pragma once

#include "IZelNovixCodeQueryHandler.h"
#include "IZelQueryDefinitionFactory.h"

#include <unordered_map>

namespace vxzel
{
class CZELQueryFactoryState;
}

/// Turns the id or the text of a query into a definition, has a query handler component run it, and makes framework
/// objects of the rows. It caches the definitions of configured queries and of query texts, and never an answer.
class CZelQueryManager final : public vxatlCComObjectRootEx<IZelQueryManager, vxzelserver::IZelQueryDefinitionFactory,
                                                            vxzelserver::IZelQueryExecution>
{
public:
    static constexpr std::string_view g_sCOUNT = IZelQueryDefinition::kCountName;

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

    /// The columns of one of a union's SELECTs, under the names that the union gives them.
    static std::vector<CZelResultSetElement> getOperandResultSet(const IZelQueryDefinition& a_oUnion,
                                                                 const IZelQueryDefinition& a_oOperand);

    /// The path for which a name after ORDER BY or GROUP BY stands in one SELECT of a query: that of the column at the
    /// position where the query has a column of that name or path, or else the name itself, which is then a field's.
    static vxzel::CZelString resolveName(const vxzel::CZelString& a_sName, const IZelQueryDefinition& a_oQuery,
                                         const IZelQueryDefinition& a_oSelect);
    static std::vector<vxzel::CZelString> getGroupPaths(const IZelQueryDefinition& a_oSelect);

    /// Fills the variables into a SELECT's condition, which keeps the text, and answers that text. Throws
    /// IllegalQueryInput for a variable that is missing or unsafe.
    static vxzel::CZelString embedInputVariables(IZelQueryDefinition& a_oSelect,
                                                 const std::vector<vxzel::tVariable>& a_vVariables,
                                                 bool a_bPostProcessing);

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

    /// Runs `a_fWork`. A database exception leaves as DatabaseError, and every failure is traced.
    template <class Work>
    static void withDatabaseErrors(const char* a_szName, Work&& a_fWork)
    {
        try
        {
            a_fWork();
        }
        catch (...)
        {
            _rethrowTraced(a_szName);
        }
    }

private:
    using CInfos = std::vector<CZelVirtualObjectInfoSP>;
    using CVariables = std::vector<vxzel::tVariable>;

    vxStatus _runRequest(const CZelQueryRequest& a_oRequest, CZelQueryOutcome& a_oOutcome, CZelFailure& a_oFailure);
    vxStatus _defineById(const CZelQueryRequest& a_oRequest, IZelQueryDefinitionSP& a_spDefinition,
                         CZelFailure& a_oFailure);
    vxStatus _defineByText(const CZelQueryRequest& a_oRequest, IZelQueryDefinitionSP& a_spDefinition,
                           CZelFailure& a_oFailure);
    vxStatus _defineVariant(const vxzel::CZelString& a_sText, const vxzel::CZelParamsHolder& a_oModifiers,
                            IZelQueryDefinitionSP& a_spDefinition, CZelFailure& a_oFailure);
    static bool _preProcessQuery(const std::string& a_sText, std::string& a_sProcessed, std::string& a_sError);
    bool _parse(const std::string& a_sText, IZelQueryDefinitionSP& a_spDefinition, std::string& a_sError) const;
    /// The same, for a text that was parsed before: a clone of what it gave.
    bool _parseOnce(const std::string& a_sText, IZelQueryDefinitionSP& a_spDefinition, std::string& a_sError);

    static void _addSelectToQueryFactoryState(const IZelQueryDefinition& a_oSelect,
                                              vxzel::CZELQueryFactoryState& a_oState);

    vxStatus _getNovixQueryHandler(const IZelQueryDefinition& a_oDefinition, const CZelQueryCaller& a_oCaller,
                                   IZelNovixCodeQueryHandlerSP& a_spHandler, CZelFailure& a_oFailure);
    vxStatus _getOnlyNovixQueryHandler(const IZelQueryDefinition& a_oDefinition, const CZelQueryCaller& a_oCaller,
                                       IZelNovixCodeQueryHandlerSP& a_spHandler, CZelFailure& a_oFailure);
    static vxStatus _getZelQueryHandler(const IZelQueryDefinition& a_oDefinition, IZelCodeQueryHandlerSP& a_spHandler);
    static vxStatus _failWithoutHandler(const IZelQueryDefinition& a_oDefinition, CZelFailure& a_oFailure);
    /// executeQuery(), for rows that go only into the reply when `a_bShownOnly` (CZelQueryRun::isShownOnly).
    vxStatus _runHandler(const IZelQueryDefinitionSP& a_spDefinition, const CVariables& a_vVariables,
                         const CZelQueryCaller& a_oCaller, novix::CQueryResult& a_oResult, bool& a_bAsync,
                         CZelFailure& a_oFailure, bool a_bShownOnly);
    static CVariables _setNoviQueryAsInputVariables(const CVariables& a_vVariables, IZelQueryDefinition& a_oDefinition);

    vxStatus _executeQuery(const IZelQueryDefinitionSP& a_spDefinition, IZelNovixCodeQueryHandler& a_oHandler,
                           const CZelQueryRequest& a_oRequest, CZelQueryOutcome& a_oOutcome, CZelFailure& a_oFailure);
    vxzel::CZelString _getResultClassName(const IZelQueryDefinition& a_oDefinition);
    std::string _extractNovixCodeHandlerDBName(const IZelNovixCodeQueryHandler& a_oHandler) const;

    void _handleNovixCodeHandlerResult(const IZelQueryDefinitionSP& a_spDefinition, novix::CQueryResult& a_oRows,
                                       const CZelQueryRequest& a_oRequest, CZelQueryOutcome& a_oOutcome);
    static novix::CQueryResult _filterHiddenObjects(novix::CQueryResult& a_oRows);
    void _extractVirtualObjects(novix::CQueryResult& a_oRows, const vxzel::CZelString& a_sClassName, bool a_bReadOnly,
                                CZelVirtualObjectInfoRecordsSP* a_pRecords,
                                vxzel::CZelVectObjectContainer& a_oContainer, CInfos& a_vInfos);
    static std::vector<std::string> _extractUidList(novix::CQueryResult& a_oRows);
    static std::string _getUid(const novix::CObj& a_oObject);
    /// Without `a_pInfos` no informations are made. With them and `a_pRecords`, the container of forms takes the rows
    /// to make as its record set is written (CZelVectObjectContainer::takeRowsAsWritten), and the records of their
    /// information come in `a_pRecords` as they are made.
    void _extractResultSetFromNovixObjects(novix::CQueryResult& a_oRows, const IZelQueryDefinitionSP& a_spDefinition,
                                           vxzel::CZelVectObjectContainer& a_oContainer, CInfos* a_pInfos,
                                           CZelVirtualObjectInfoRecordsSP* a_pRecords = nullptr);

    /// With `a_pLater`, a new live query is made with no rows, and answered there.
    vxzel::CZelString _register(const IZelQueryDefinitionSP& a_spDefinition, const CZelQueryCaller& a_oCaller,
                                const std::string& a_sDbName, const CInfos& a_vInfos,
                                IZelLiveQueryEntitySP* a_pLater = nullptr);
    /// _addLiveQuery for a request: its outcome gets the live id, and the rows that a live query of rows that are only
    /// sent takes in later.
    void _addLiveRows(const IZelQueryDefinitionSP& a_spDefinition, const CZelQueryRequest& a_oRequest, CInfos a_vInfos,
                      CZelQueryOutcome& a_oOutcome);
    vxStatus _runPage(CZelQueryRequest& a_oRequest, const std::string& a_sDbName, std::uint32_t a_uIndex,
                      CZelPageOutcome& a_oOutcome, CZelFailure& a_oFailure);

    [[noreturn]] static void _rethrowTraced(const char* a_szName);

    IZelFrameworkSP m_spFramework;
    vxzel::IZelClientSP m_spZelClient;
    vxzelserver::IZelServerConfigManagerSP m_spConfigManager;
    IZelServerNotificationManagerSP m_spNotificationManager;
    IZelObjectStorageManagerSP m_spObjectStorageManager;
    vxzelserver::IZelTransactionManagerSP m_spTransactionManager;
    /// By query id. Only clones are run.
    std::map<vxzel::CZelString, IZelQueryDefinitionSP> m_moQueryCache;
    /// By query text, as parsed, before its tables and modifiers. Only clones are run.
    std::unordered_map<std::string, IZelQueryDefinitionSP> m_moParsedTexts;
    /// The dynamic schema of each result set, by the description of its columns. A schema, once made, stays.
    std::unordered_map<std::string, vxzel::CZelString> m_moSchemaNames;
};
