#pragma once

#include "IZelQueryDefinition.h"

/// What every kind of definition keeps for itself: its id, its tables, and the clauses that end a statement.
class CZelQueryDefinitionBase : public IZelQueryDefinition
{
public:
    void setTablesNames(std::vector<vxzel::CZelString> a_vTables) override { m_vTablesNames = std::move(a_vTables); }
    const std::vector<vxzel::CZelString>& getTablesNames() const override { return m_vTablesNames; }
    bool hasOrderBy() const override { return !m_vOrderBy.empty(); }
    vxzel::CZelString getOrderByString() const override;
    vxzel::CZelString getLimitString() const override;
    int getLimit() const override { return m_nLimit; }
    vxzel::CZelString getOffsetString() const override;
    int getOffset() const override { return m_nOffset; }
    const vxzel::CZelString& getQueryId() const override { return m_sQueryId; }
    void setQueryId(vxzel::CZelString a_sQueryId) override { m_sQueryId = std::move(a_sQueryId); }
    void setOrderBy(std::vector<CZelOrderByElement> a_vOrderBy) override { m_vOrderBy = std::move(a_vOrderBy); }
    void setLimit(std::string_view a_sNumber) override;
    void setOffset(std::string_view a_sNumber) override;
    bool hasLimit() const override { return m_nLimit != kNone; }
    bool hasOffset() const override { return m_nOffset != kNone; }
    void setAuxiliaryText(std::string a_sText) override { m_sAuxiliaryText = std::move(a_sText); }
    const std::string& getAuxiliaryText() const override { return m_sAuxiliaryText; }
    void addTableName(vxzel::CZelString a_sTable) override { m_vTablesNames.push_back(std::move(a_sTable)); }
    const std::vector<CZelOrderByElement>& getOrderBy() const override { return m_vOrderBy; }
    void setInputVariables(std::vector<vxzel::tVariable> a_vVariables) override
    {
        m_vVariables = std::move(a_vVariables);
    }
    const std::vector<vxzel::tVariable>& getInputVariables() const override { return m_vVariables; }

private:
    static constexpr int kNone = -1;

    vxzel::CZelString m_sQueryId;
    std::vector<vxzel::CZelString> m_vTablesNames;
    std::vector<CZelOrderByElement> m_vOrderBy;
    int m_nLimit = kNone;
    int m_nOffset = kNone;
    std::string m_sAuxiliaryText;
    std::vector<vxzel::tVariable> m_vVariables;
};
