/*
 * Describes a union by its two operands and answers most questions about its shape from the left
 * one. It has no condition or grouping of its own, so asking for either throws, and so does
 * setting the class name, which belongs to the left operand.
 */
#pragma once

#include "CZelBinaryQueryDefinition.h"

namespace vxzelserver
{

/// UNION ALL: the rows of both operands, in the columns of the left one. Made from (left, right).
class CZelUnionQueryDefinition final : public vxatlCComObjectRootEx<CZelBinaryQueryDefinition>
{
public:
    /// The class id of the component that runs unions.
    static constexpr char kQueryHandlerId[] = "{9212EF65-C937-4c20-949B-12BBB3C8B394}";

    using vxatlCComObjectRootEx::vxatlCComObjectRootEx;

    vxzel::CZelString getConditionString() const override { _throwNotImplemented(); }
    bool isCodeQuery() const override { return true; }
    bool isTableQuery() const override { return false; }
    bool hasVirtualObjectClassName() const override { return getLeftQuery()->hasVirtualObjectClassName(); }
    vxzel::CZelString getGroupByString() const override { _throwNotImplemented(); }
    // The reference points into the left operand and is good only as long as that lives.
    const vxzel::CZelString& getVirtualObjectClassName() const override
    {
        return getLeftQuery()->getVirtualObjectClassName();
    }
    void setVirtualObjectClassName(vxzel::CZelString) override { _throwNotImplemented(); }
    // Returned by reference, so the text must outlive the call.
    const vxzel::CZelString& getQueryHandlerId() const override;
    // With two columns on the left and three on the right, callers see two.
    const std::vector<CZelResultSetElement>& getResultSet() const override { return getLeftQuery()->getResultSet(); }
    bool isSelectAll() const override { return getLeftQuery()->isSelectAll(); }
    bool isUnion() const override { return true; }
    // False even when an operand has such a condition; ask the operands for that.
    bool hasLikeCondition() const override { return false; }

    // Const, so this union keeps its own operands and the new pair goes into the returned
    // definition.
    IZelQueryDefinitionSP cloneWithOperands(const IZelQueryDefinitionSP& a_spLeft,
                                            const IZelQueryDefinitionSP& a_spRight) const override;
    vxzel::CZelString getUnionOperator(const IZelQueryDefinitionSP& a_spLeft,
                                       const IZelQueryDefinitionSP& a_spRight) const override;
};

} // namespace vxzelserver
