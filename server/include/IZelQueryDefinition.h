#pragma once

#include "CZelOrderByElement.h"
#include "CZelResultSetElement.h"
#include "CZelqlConditionNode.h"

struct IZelQueryDefinition;
using IZelQueryDefinitionSP = vxatlCComPtr<IZelQueryDefinition>;

/// A parsed query: one SELECT, or the UNION ALL of two definitions.
///
/// A union has its own id, tables, order, limit and offset, and presents the columns of its left operand. Setting
/// anything else on it throws NotImplemented, and so do the operations marked "not for a union".
struct IZelQueryDefinition : vxIUnknown
{
    /// The flat name of the column that count(*) selects.
    static constexpr char kCountName[] = "count";

    virtual ~IZelQueryDefinition() = default;

    virtual void addResultSetElement(const CZelResultSetElement& a_oElement) = 0;
    virtual void setResultSet(std::vector<CZelResultSetElement> a_vElements) = 0;
    virtual void setQueryHandlerId(vxzel::CZelString a_sHandlerId) = 0;
    virtual void setTableName(vxzel::CZelString a_sTable) = 0;
    /// The table after FROM. Not for a union.
    virtual const vxzel::CZelString& getTableName() const = 0;
    virtual void setTablesNames(std::vector<vxzel::CZelString> a_vTables) = 0;
    /// The database tables that the query reads. The parser leaves them to the query's handler.
    virtual const std::vector<vxzel::CZelString>& getTablesNames() const = 0;
    virtual void setCondition(CZelqlConditionNodeSP a_spCondition) = 0;
    /// The condition in the post-processing form, with its variables shown by name. Not for a union.
    virtual vxzel::CZelString getConditionString() const = 0;

    /// Whether the query names its own handler component, as every union does.
    virtual bool isCodeQuery() const = 0;
    virtual bool isTableQuery() const = 0;
    /// Whether the query sorts, groups, limits, counts or has a LIKE condition.
    virtual bool needsPostProcessing() const = 0;
    virtual bool hasVirtualObjectClassName() const = 0;
    virtual bool hasOrderBy() const = 0;
    /// Not for a union.
    virtual bool hasGroupBy() const = 0;

    /// Such as " name asc, owner desc".
    virtual vxzel::CZelString getOrderByString() const = 0;
    /// Such as " site, rank". Not for a union.
    virtual vxzel::CZelString getGroupByString() const = 0;
    virtual vxzel::CZelString getLimitString() const = 0;
    /// -1 without a limit. Any other value is to be read as unsigned; so is the offset.
    virtual int getLimit() const = 0;
    virtual vxzel::CZelString getOffsetString() const = 0;
    virtual int getOffset() const = 0;

    /// The class of SELECT * AS.
    virtual const vxzel::CZelString& getVirtualObjectClassName() const = 0;
    virtual void setVirtualObjectClassName(vxzel::CZelString a_sClassName) = 0;
    /// Empty unless the query comes from the configuration.
    virtual const vxzel::CZelString& getQueryId() const = 0;
    virtual const vxzel::CZelString& getQueryHandlerId() const = 0;
    virtual void setSelectAll() = 0;

    /// Renders the condition with the values of its variables, and keeps the text as the embedded condition. False,
    /// with nothing changed, when a variable is missing or holds a quote, and for a code query that needs no post-
    /// processing. LIKE without `a_bPostProcessing` throws. Not for a union.
    virtual bool embedInputVariables(vxzel::CZelString& a_sCondition, const std::vector<vxzel::tVariable>& a_vVariables,
                                     bool a_bPostProcessing) = 0;
    /// Points to the result set when the table is one of getTablesNames(); a union asks its operands.
    virtual bool getResultSetForTable(const vxzel::CZelString& a_sTable,
                                      const std::vector<CZelResultSetElement>*& a_pResultSet) const = 0;
    virtual const std::vector<CZelResultSetElement>& getResultSet() const = 0;
    virtual bool isSelectAll() const = 0;
    /// Not for a union.
    virtual const vxzel::CZelString& getEmbeddedCondition() const = 0;
    /// The identity of the query: id, columns, source, embedded condition and class. Order, groups, limit and offset
    /// are no part of it.
    virtual vxzel::CZelString getQueryKey() const = 0;

    virtual void setQueryId(vxzel::CZelString a_sQueryId) = 0;
    virtual void setOrderBy(std::vector<CZelOrderByElement> a_vOrderBy) = 0;
    virtual void setGroupBy(std::vector<vxzel::CZelString> a_vNames) = 0;
    /// Both read the leading decimal number. -1 and 4294967295 mean none; a larger number counts as 4294967294.
    virtual void setLimit(std::string_view a_sNumber) = 0;
    virtual void setOffset(std::string_view a_sNumber) = 0;
    virtual bool hasLimit() const = 0;
    virtual bool hasOffset() const = 0;
    virtual bool isUnion() const = 0;

    /// A copy for one run: it has no embedded condition and no auxiliary text yet.
    virtual IZelQueryDefinitionSP clone() const = 0;
    /// See CZelqlConditionNode::getFieldsAndValues(). Not for a union.
    virtual bool getFieldsAndValues(std::vector<vxzel::CZelString>& a_vFields,
                                    std::vector<vxzel::CZelString>& a_vValues) const = 0;
    /// Replaces the paths, and appends "asc" or "desc" for each. A union leaves both lists alone.
    virtual void getOrderByFieldsAndDirections(std::vector<vxzel::CZelString>& a_vPaths,
                                               std::vector<vxzel::CZelString>& a_vDirections) const = 0;
    /// Free text for the users of the definition.
    virtual void setAuxiliaryText(std::string a_sText) = 0;
    virtual const std::string& getAuxiliaryText() const = 0;
    virtual void addTableName(vxzel::CZelString a_sTable) = 0;
    /// See CZelqlConditionNode::hasLike(). False for a union.
    virtual bool hasLikeCondition() const = 0;

    virtual const std::vector<CZelOrderByElement>& getOrderBy() const = 0;
    /// Not for a union.
    virtual const std::vector<vxzel::CZelString>& getGroupBy() const = 0;
    /// The form in which getEmbeddedCondition() is written. Not for a union.
    virtual novix::EConditionForm getEmbeddedConditionForm() const = 0;

    /// The variables of a code query's run, which only its handler can make a condition of.
    virtual void setInputVariables(std::vector<vxzel::tVariable> a_vVariables) = 0;
    virtual const std::vector<vxzel::tVariable>& getInputVariables() const = 0;
};
