#pragma once

#include "CZelQueryDefinitionBase.h"

/// The definition of one SELECT, from a table or from a code query's handler.
class CZelQueryDefinition final : public vxatlCComObjectRootEx<CZelQueryDefinitionBase>
{
public:
    void addResultSetElement(const CZelResultSetElement& a_oElement) override { m_vResultSet.push_back(a_oElement); }
    void setResultSet(std::vector<CZelResultSetElement> a_vElements) override { m_vResultSet = std::move(a_vElements); }
    void setQueryHandlerId(vxzel::CZelString a_sHandlerId) override { m_sQueryHandlerId = std::move(a_sHandlerId); }
    void setTableName(vxzel::CZelString a_sTable) override { m_sTableName = std::move(a_sTable); }
    const vxzel::CZelString& getTableName() const override { return m_sTableName; }
    void setCondition(CZelqlConditionNodeSP a_spCondition) override { m_spCondition = std::move(a_spCondition); }
    vxzel::CZelString getConditionString() const override;
    bool isCodeQuery() const override { return !m_sQueryHandlerId.empty(); }
    bool isTableQuery() const override { return !isCodeQuery(); }
    bool needsPostProcessing() const override;
    bool hasVirtualObjectClassName() const override { return !m_sClassName.empty(); }
    bool hasGroupBy() const override { return !m_vGroupBy.empty(); }
    vxzel::CZelString getGroupByString() const override;
    const vxzel::CZelString& getVirtualObjectClassName() const override { return m_sClassName; }
    void setVirtualObjectClassName(vxzel::CZelString a_sClassName) override { m_sClassName = std::move(a_sClassName); }
    const vxzel::CZelString& getQueryHandlerId() const override { return m_sQueryHandlerId; }
    void setSelectAll() override { m_bSelectAll = true; }
    bool embedInputVariables(vxzel::CZelString& a_sCondition, const std::vector<vxzel::tVariable>& a_vVariables,
                             bool a_bPostProcessing) override;
    bool getResultSetForTable(const vxzel::CZelString& a_sTable,
                              const std::vector<CZelResultSetElement>*& a_pResultSet) const override;
    const std::vector<CZelResultSetElement>& getResultSet() const override { return m_vResultSet; }
    bool isSelectAll() const override { return m_bSelectAll; }
    const vxzel::CZelString& getEmbeddedCondition() const override { return m_sEmbeddedCondition; }
    vxzel::CZelString getQueryKey() const override;
    void setGroupBy(std::vector<vxzel::CZelString> a_vNames) override { m_vGroupBy = std::move(a_vNames); }
    bool isUnion() const override { return false; }
    IZelQueryDefinitionSP clone() const override;
    bool getFieldsAndValues(std::vector<vxzel::CZelString>& a_vFields,
                            std::vector<vxzel::CZelString>& a_vValues) const override;
    void getOrderByFieldsAndDirections(std::vector<vxzel::CZelString>& a_vPaths,
                                       std::vector<vxzel::CZelString>& a_vDirections) const override;
    bool hasLikeCondition() const override { return m_spCondition && m_spCondition->hasLike(); }
    const std::vector<vxzel::CZelString>& getGroupBy() const override { return m_vGroupBy; }
    novix::EConditionForm getEmbeddedConditionForm() const override { return m_eEmbeddedForm; }

private:
    std::vector<CZelResultSetElement> m_vResultSet;
    vxzel::CZelString m_sQueryHandlerId;
    CZelqlConditionNodeSP m_spCondition;
    vxzel::CZelString m_sClassName;
    vxzel::CZelString m_sTableName;
    bool m_bSelectAll = false;
    vxzel::CZelString m_sEmbeddedCondition;
    novix::EConditionForm m_eEmbeddedForm = novix::EConditionForm::TableQuery;
    std::vector<vxzel::CZelString> m_vGroupBy;
};
