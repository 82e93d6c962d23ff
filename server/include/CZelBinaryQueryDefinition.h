/*
 * Forms the inner node of a query tree whose leaves are single SELECTs. What makes sense only for
 * one SELECT, such as its table name or condition, throws here, so callers must descend through
 * getLeftQuery() and getRightQuery(). Derived classes supply the operator and the way to rebuild a
 * pair over other operands.
 */
#pragma once

#include "CZelQueryDefinitionBase.h"

namespace vxzelserver
{

/// A definition made of two others, each a SELECT or again a pair.
class CZelBinaryQueryDefinition : public CZelQueryDefinitionBase
{
public:
    // The operands are fixed from here on, as no method replaces them; a changed pair is made with
    // cloneWithOperands().
    CZelBinaryQueryDefinition(IZelQueryDefinitionSP a_spLeft, IZelQueryDefinitionSP a_spRight);
    /// Takes the id, tables, order, limit and offset of `a_oOther`.
    CZelBinaryQueryDefinition(const CZelBinaryQueryDefinition& a_oOther, IZelQueryDefinitionSP a_spLeft,
                              IZelQueryDefinitionSP a_spRight);

    const IZelQueryDefinitionSP& getLeftQuery() const { return m_spLeft; }
    const IZelQueryDefinitionSP& getRightQuery() const { return m_spRight; }

    void addResultSetElement(const CZelResultSetElement&) override { _throwNotImplemented(); }
    void setResultSet(std::vector<CZelResultSetElement>) override { _throwNotImplemented(); }
    void setQueryHandlerId(vxzel::CZelString) override { _throwNotImplemented(); }
    void setTableName(vxzel::CZelString) override { _throwNotImplemented(); }
    // For a pair whose left side is again a pair, three SELECTs lie below, and each has to be
    // asked for its own table.
    const vxzel::CZelString& getTableName() const override { _throwNotImplemented(); }
    void setCondition(CZelqlConditionNodeSP) override { _throwNotImplemented(); }
    bool needsPostProcessing() const override;
    bool hasGroupBy() const override { _throwNotImplemented(); }
    void setSelectAll() override { _throwNotImplemented(); }
    bool embedInputVariables(vxzel::CZelString&, const std::vector<vxzel::tVariable>&, bool) override
    {
        _throwNotImplemented();
    }
    bool getResultSetForTable(const vxzel::CZelString& a_sTable,
                              const std::vector<CZelResultSetElement>*& a_pResultSet) const override;
    const vxzel::CZelString& getEmbeddedCondition() const override { _throwNotImplemented(); }
    vxzel::CZelString getQueryKey() const override;
    void setGroupBy(std::vector<vxzel::CZelString>) override { _throwNotImplemented(); }
    IZelQueryDefinitionSP clone() const override;
    bool getFieldsAndValues(std::vector<vxzel::CZelString>&, std::vector<vxzel::CZelString>&) const override
    {
        _throwNotImplemented();
    }
    // Unlike its neighbours this does not throw: both vectors stay as the caller passed them, so
    // an order on the pair itself is not reported here.
    void getOrderByFieldsAndDirections(std::vector<vxzel::CZelString>&, std::vector<vxzel::CZelString>&) const override
    {}
    const std::vector<vxzel::CZelString>& getGroupBy() const override { _throwNotImplemented(); }
    novix::EConditionForm getEmbeddedConditionForm() const override { _throwNotImplemented(); }

    /// A definition like this one over other operands.
    virtual IZelQueryDefinitionSP cloneWithOperands(const IZelQueryDefinitionSP& a_spLeft,
                                                    const IZelQueryDefinitionSP& a_spRight) const = 0;
    // Gets both operands as arguments, so the operator can be asked for operands other than the
    // stored ones.
    virtual vxzel::CZelString getUnionOperator(const IZelQueryDefinitionSP& a_spLeft,
                                               const IZelQueryDefinitionSP& a_spRight) const = 0;
    // Throws unless a derived class overrides it, so it may be called only on a kind of pair that
    // does.
    virtual vxzel::CZelString reservedText() const { _throwNotImplemented(); }

protected:
    // Being noreturn, it lets the overrides above that have a result type do without a return
    // statement.
    [[noreturn]] static void _throwNotImplemented();

private:
    // Private, so derived classes too read the operands through the getters.
    IZelQueryDefinitionSP m_spLeft;
    IZelQueryDefinitionSP m_spRight;
};

} // namespace vxzelserver
