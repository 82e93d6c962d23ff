#pragma once

#include "base/Component.h"
#include "db/Query.h"
#include "framework/Types.h"

#include <string_view>

class CZelqlConditionNode;
using CZelqlConditionNodeSP = vxatlCComPtr<CZelqlConditionNode>;

/// A node of a WHERE clause. A tree is never evaluated: it is rendered as text for the database, in one of two forms.
/// It does not change once it is parsed, so definitions share it. No operation recurses, so any depth is safe.
class CZelqlConditionNode final : public vxatlCComObjectRootEx<>
{
public:
    enum EAction
    {
        LESS,
        MORE,
        EQUAL,
        LIKE,
        OR,
        AND,
        NOT,
        PARS,
        VARIABLE,
        VARIABLE_WITH_DEFAULT,
        VALUE_LIST,
        IN
    };

    /// OR or AND.
    CZelqlConditionNode(CZelqlConditionNodeSP a_spLeft, EAction a_eAction, CZelqlConditionNodeSP a_spRight);
    /// A comparison of two texts. A literal keeps its quotes.
    CZelqlConditionNode(std::string_view a_sLeft, EAction a_eAction, std::string_view a_sRight);
    /// A comparison with a variable, or IN with a value list.
    CZelqlConditionNode(std::string_view a_sLeft, EAction a_eAction, CZelqlConditionNodeSP a_spRight);
    /// PARS or NOT over a condition.
    CZelqlConditionNode(EAction a_eAction, CZelqlConditionNodeSP a_spOperand);
    /// NOT over a lone field.
    CZelqlConditionNode(EAction a_eAction, std::string_view a_sOperand);
    CZelqlConditionNode(std::string_view a_sVariableName, std::string_view a_sDefault);
    explicit CZelqlConditionNode(std::string_view a_sVariableName);
    /// An empty VALUE_LIST.
    explicit CZelqlConditionNode(EAction a_eAction);
    ~CZelqlConditionNode() override;

    /// Add a quoted literal, or a variable, to a value list.
    void addLiteral(std::string_view a_sLiteral);
    void addItem(CZelqlConditionNodeSP a_spVariable);

    /// The condition with its variables shown by name. LIKE in the table-query form throws UnsupportedCondition.
    std::string serialize(novix::EConditionForm a_eForm) const;

    /// Appends the condition with the values of its variables; throws like serialize(). False, with the text left
    /// incomplete, when a mandatory variable has no value or a value holds a quote.
    bool embedInputVariables(std::string& a_sText, const std::vector<vxzel::tVariable>& a_vVariables,
                             bool a_bPostProcessing) const;

    /// Appends the field and the value of each equality and pattern. Any other comparison, and NOT, throw
    /// UnsupportedCondition.
    bool getFieldsAndValues(std::vector<vxzel::CZelString>& a_vFields, std::vector<vxzel::CZelString>& a_vValues) const;

    /// Whether there is a LIKE that stands neither under NOT nor in parentheses.
    bool hasLike() const;

private:
    class CRenderer;

    void _pushOperands(std::vector<const CZelqlConditionNode*>& a_vPending) const;

    EAction m_eAction;
    CZelqlConditionNodeSP m_spRight;
    CZelqlConditionNodeSP m_spLeft;
    /// For a value list, its literals joined by commas.
    std::string m_sRight;
    std::string m_sLeft;
    std::string m_sVariableName;
    std::string m_sVariableDefault;
    /// The variables of a value list.
    std::vector<CZelqlConditionNodeSP> m_vItems;
};
