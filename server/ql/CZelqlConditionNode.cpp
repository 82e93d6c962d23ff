/*
 * Holds a query condition as a tree of nodes and turns it into text. CRenderer writes the tree in
 * one of two forms, for a table query or for post-processing; serialize uses it to show variables
 * by name, embedInputVariables to put quoted values in their place. Other methods walk the tree to
 * collect field and value pairs or to look for LIKE. Rendering, walking and destruction keep lists
 * of pending nodes, so a long chain of AND and OR does not nest calls as deep as the chain.
 */
#include "CZelqlConditionNode.h"

#include "base/Trace.h"
#include "framework/Exception.h"

#include <algorithm>
#include <map>

using novix::EConditionForm;
using vxzel::CZelString;

namespace
{

// One row for each action. The lookup goes by position and does not compare the code, so a new
// action needs its row at the place of its enum value.
struct OperatorTableEntry
{
    CZelqlConditionNode::EAction code;
    std::string_view tableQueryText;
    std::string_view postProcessingText;
};

/// Indexed by action.
constexpr OperatorTableEntry kOperatorTable[] = {
    {CZelqlConditionNode::LESS, " < ", " < "},  {CZelqlConditionNode::MORE, " > ", " > "},
    {CZelqlConditionNode::EQUAL, " = ", " = "}, {CZelqlConditionNode::LIKE, " LIKE ", " = "},
    {CZelqlConditionNode::OR, " OR ", " | "},   {CZelqlConditionNode::AND, " AND ", " & "},
    {CZelqlConditionNode::NOT, " NOT ", " !"},  {CZelqlConditionNode::PARS, "", ""},
    {CZelqlConditionNode::VARIABLE, "", ""},    {CZelqlConditionNode::VARIABLE_WITH_DEFAULT, "", ""},
    {CZelqlConditionNode::VALUE_LIST, "", ""},  {CZelqlConditionNode::IN, " IN ", " = "},
};

constexpr char kQuote = '\'';
constexpr char kWildcard = '%';
constexpr char kEscape = '\\';
constexpr std::string_view kEscapeClause = R"( ESCAPE '\')";

// Does not return, so callers need no result for the unsupported case.
[[noreturn]] void throwUnsupported(const char* a_szOperation, const char* a_szReason)
{
    ZEL_TRACE(1, "CZelqlConditionNode::%s: ERROR: %s", a_szOperation, a_szReason);
    throw vxzel::CZelException(vxzel::EZelExceptionCode::UnsupportedCondition, {},
                               vxFormat("CZelqlConditionNode::%s %s", a_szOperation, a_szReason), {}, {},
                               "vxzelql_condition_node");
}

/// The field and the value that stand for `field LIKE pattern`.
std::pair<std::string_view, std::string_view> patternAsPair(std::string_view a_sField, std::string_view a_sPattern)
{
    // Takes off the opening quote and the last character, which is expected to be the closing
    // quote. For name LIKE '%abc%' the steps leave %abc%, %abc and abc, and the pair is
    // namecontains and abc; 'abc%' gives nameprefix and abc. Other fields keep their name. The
    // returned value is a view into the node's text and lives no longer than that.
    if (a_sPattern.starts_with(kQuote))
        a_sPattern = a_sPattern.substr(1, a_sPattern.size() - 2);
    // The trailing sign goes first, so a pattern of a single % counts as a prefix search for an
    // empty text, not as "contains".
    a_sPattern.remove_suffix(a_sPattern.ends_with(kWildcard));
    const bool l_bContains = a_sPattern.starts_with(kWildcard);
    a_sPattern.remove_prefix(l_bContains);

    if (a_sField == "name")
        a_sField = l_bContains ? "namecontains" : "nameprefix";
    return {a_sField, a_sPattern};
}

} // namespace

/// Writes a tree from left to right, keeping what is still to come on a stack of its own.
class CZelqlConditionNode::CRenderer
{
public:
    /// Without `a_pVariables`, variables are shown by name.
    CRenderer(std::string& a_sText, bool a_bPostProcessing, const std::vector<vxzel::tVariable>* a_pVariables)
        : m_sText(a_sText), m_bPostProcessing(a_bPostProcessing), m_bEmbedding(a_pVariables != nullptr)
    {
        // The map refers to the names and values in the caller's vector without copying them, so
        // the renderer must not outlive it.
        if (m_bEmbedding)
            for (const auto& l_oVariable : *a_pVariables)
                m_moName2Value.emplace(l_oVariable.name, &l_oVariable.value);
    }

    // For a = 1 AND b = 2 in table query form, the root puts both operands on the stack; the left
    // one comes off and writes "a = 1", then " AND " is written and the right one adds "b = 2". A
    // false result stops at once and leaves the text written so far.
    bool render(const CZelqlConditionNode& a_oRoot)
    {
        bool l_bComplete = _write(a_oRoot);
        while (l_bComplete && !m_vPending.empty())
        {
            // Copied, because pop_back ends the entry and _write may push new ones into the same
            // vector.
            const CPiece l_oPiece = m_vPending.back();
            m_vPending.pop_back();
            m_sText += l_oPiece.text;
            l_bComplete = !l_oPiece.node || _write(*l_oPiece.node);
        }
        return l_bComplete;
    }

private:
    /// A text, and the node that follows it, if any.
    struct CPiece
    {
        // A view into a node, the operator table or a literal, so the tree must stay unchanged
        // while it is rendered.
        std::string_view text;
        const CZelqlConditionNode* node;
    };

    std::string_view _operatorText(const CZelqlConditionNode& a_oNode) const
    {
        const OperatorTableEntry& l_oEntry = kOperatorTable[a_oNode.m_eAction];
        return m_bPostProcessing ? l_oEntry.postProcessingText : l_oEntry.tableQueryText;
    }

    bool _write(const CZelqlConditionNode& a_oNode)
    {
        switch (a_oNode.m_eAction)
        {
        case OR:
        case AND:
            // Pushed in reverse: the left operand lies on top and is written in full before the
            // operator, which travels with the right one.
            m_vPending.push_back({_operatorText(a_oNode), a_oNode.m_spRight.get()});
            m_vPending.push_back({{}, a_oNode.m_spLeft.get()});
            return true;
        case NOT:
            m_sText += _operatorText(a_oNode);
            // The operand is either text or a node, depending on the constructor; the one not used
            // is empty or null and adds nothing.
            m_vPending.push_back({a_oNode.m_sLeft, a_oNode.m_spLeft.get()});
            return true;
        case PARS:
            m_sText += '(';
            // Lies beneath the operand, so it is written only after everything the operand itself
            // pushes.
            m_vPending.push_back({")", nullptr});
            m_vPending.push_back({a_oNode.m_sLeft, a_oNode.m_spLeft.get()});
            return true;
        case VARIABLE:
        case VARIABLE_WITH_DEFAULT:
            return m_bEmbedding ? _writeValue(a_oNode) : _writeName(a_oNode);
        case VALUE_LIST:
            return _writeList(a_oNode);
        default:
            return _writeComparison(a_oNode);
        }
    }

    bool _writeComparison(const CZelqlConditionNode& a_oNode)
    {
        // In post-processing form LIKE is written as "="; the table query form has no way to
        // express it, so rendering ends with an exception.
        if (a_oNode.m_eAction == LIKE && !m_bPostProcessing)
            throwUnsupported(m_bEmbedding ? "embedInputVariables" : "serialize", "NOVI does not support LIKE.");

        m_sText += a_oNode.m_sLeft;
        m_sText += _operatorText(a_oNode);
        // Marks where the value begins, so that the checks below ignore signs in the field name or
        // in earlier conditions.
        const size_t l_uValue = m_sText.size();
        m_sText += a_oNode.m_sRight;
        // Written at once, not put on the stack, because the checks below need the finished value.
        // The right node must therefore be a variable or a list, which _write completes before it
        // returns.
        if (a_oNode.m_spRight && !_write(*a_oNode.m_spRight))
            return false;

        // Percent signs stay wildcards in a LIKE; a backslash in the pattern only calls for the
        // clause that names it as the escape character.
        if (a_oNode.m_eAction == LIKE && m_sText.find(kEscape, l_uValue) != m_sText.npos)
            m_sText += kEscapeClause;
        // This form writes LIKE as "=" too, so a percent sign in an equality would be read as a wildcard.
        if (a_oNode.m_eAction == EQUAL && m_bPostProcessing && m_sText.find(kWildcard, l_uValue) != m_sText.npos)
            _escapeFrom(l_uValue);
        return true;
    }

    void _escapeFrom(size_t a_uPosition)
    {
        // A copy is needed, since the same stretch of m_sText is cut off and written anew. The
        // value '5%' becomes '5\%' followed by the clause, and a backslash already there is
        // doubled so that it still stands for itself.
        const std::string l_sValue = m_sText.substr(a_uPosition);
        m_sText.resize(a_uPosition);
        for (const char l_cCharacter : l_sValue)
        {
            if (l_cCharacter == kWildcard || l_cCharacter == kEscape)
                m_sText += kEscape;
            m_sText += l_cCharacter;
        }
        m_sText += kEscapeClause;
    }

    // Variables come first and the literals after them, whatever order they were added in:
    // variable a with literals 1 and 2 gives ($a,1,2) for post-processing and {$a,1,2} for a table
    // query.
    bool _writeList(const CZelqlConditionNode& a_oList)
    {
        m_sText += m_bPostProcessing ? '(' : '{';
        for (const auto& l_spItem : a_oList.m_vItems)
        {
            if (!_write(*l_spItem))
                return false;
            // The address comparison finds the last variable, which gets a comma only if literals
            // follow.
            if (&l_spItem != &a_oList.m_vItems.back() || !a_oList.m_sRight.empty())
                m_sText += ',';
        }
        m_sText += a_oList.m_sRight;
        m_sText += m_bPostProcessing ? ')' : '}';
        return true;
    }

    bool _writeName(const CZelqlConditionNode& a_oVariable)
    {
        m_sText += '$' + a_oVariable.m_sVariableName;
        // Variable x with default 5 is shown as $x(5).
        if (a_oVariable.m_eAction == VARIABLE_WITH_DEFAULT)
            m_sText += '(' + a_oVariable.m_sVariableDefault + ')';
        return true;
    }

    bool _writeValue(const CZelqlConditionNode& a_oVariable)
    {
        const auto l_itGiven = m_moName2Value.find(a_oVariable.m_sVariableName);
        const bool l_bGiven = l_itGiven != m_moName2Value.end();
        // A variable with neither a value nor a default makes the whole rendering fail; a given
        // value takes precedence over a default.
        if (!l_bGiven && a_oVariable.m_eAction == VARIABLE)
            return false;

        // A literal has no escape for a quote, so one would end it and let the rest of the value pass for a condition.
        const std::string& l_sValue = l_bGiven ? *l_itGiven->second : a_oVariable.m_sVariableDefault;
        // Applies to defaults as well, since they are quoted in the same way.
        if (l_sValue.find(kQuote) != l_sValue.npos)
            return false;
        m_sText += kQuote;
        m_sText += l_sValue;
        m_sText += kQuote;
        return true;
    }

    // The caller's string; text is appended to what it already holds.
    std::string& m_sText;
    bool m_bPostProcessing;
    bool m_bEmbedding;
    /// Of two variables with one name, the first.
    std::map<std::string_view, const std::string*> m_moName2Value;
    std::vector<CPiece> m_vPending;
};

CZelqlConditionNode::CZelqlConditionNode(CZelqlConditionNodeSP a_spLeft, EAction a_eAction,
                                         CZelqlConditionNodeSP a_spRight)
    : m_eAction(a_eAction), m_spRight(std::move(a_spRight)), m_spLeft(std::move(a_spLeft))
{}

CZelqlConditionNode::CZelqlConditionNode(std::string_view a_sLeft, EAction a_eAction, std::string_view a_sRight)
    : m_eAction(a_eAction), m_sRight(a_sRight), m_sLeft(a_sLeft)
{}

// Serves a comparison whose field is text and whose value is a node, such as a variable or a list.
CZelqlConditionNode::CZelqlConditionNode(std::string_view a_sLeft, EAction a_eAction, CZelqlConditionNodeSP a_spRight)
    : m_eAction(a_eAction), m_spRight(std::move(a_spRight)), m_sLeft(a_sLeft)
{}

CZelqlConditionNode::CZelqlConditionNode(EAction a_eAction, CZelqlConditionNodeSP a_spOperand)
    : m_eAction(a_eAction), m_spLeft(std::move(a_spOperand))
{}

CZelqlConditionNode::CZelqlConditionNode(EAction a_eAction, std::string_view a_sOperand)
    : m_eAction(a_eAction), m_sLeft(a_sOperand)
{}

CZelqlConditionNode::CZelqlConditionNode(std::string_view a_sVariableName, std::string_view a_sDefault)
    : m_eAction(VARIABLE_WITH_DEFAULT), m_sVariableName(a_sVariableName), m_sVariableDefault(a_sDefault)
{}

CZelqlConditionNode::CZelqlConditionNode(std::string_view a_sVariableName)
    : m_eAction(VARIABLE), m_sVariableName(a_sVariableName)
{}

// Leaves the operands unset; a value list is filled afterwards through addLiteral and addItem.
CZelqlConditionNode::CZelqlConditionNode(EAction a_eAction) : m_eAction(a_eAction) {}

CZelqlConditionNode::~CZelqlConditionNode()
{
    // Simply letting go of the operands would nest one destructor in the next, as deep as the tree is. So each node
    // that dies with this one is relieved of its operands first.
    std::vector<CZelqlConditionNodeSP> l_vDying;
    const auto l_fRelieve = [&](CZelqlConditionNode& a_oNode) {
        for (CZelqlConditionNodeSP* l_pOperand : {&a_oNode.m_spLeft, &a_oNode.m_spRight})
        {
            // An operand with another holder only loses this reference, and its subtree stays
            // whole. Moving it out also leaves the member null.
            if (auto l_spOperand = std::move(*l_pOperand); l_spOperand && !l_spOperand->isShared())
                l_vDying.push_back(std::move(l_spOperand));
        }
    };

    l_fRelieve(*this);
    while (!l_vDying.empty())
    {
        // Taken off the list before it is relieved, as that pushes to the same vector. It dies at
        // the end of this pass with its operands gone, so its own destructor finds none to follow.
        const CZelqlConditionNodeSP l_spNode = std::move(l_vDying.back());
        l_vDying.pop_back();
        l_fRelieve(*l_spNode);
    }
}

void CZelqlConditionNode::addLiteral(std::string_view a_sLiteral)
{
    if (!m_sRight.empty())
        m_sRight += ',';
    m_sRight += a_sLiteral;
}

void CZelqlConditionNode::addItem(CZelqlConditionNodeSP a_spVariable)
{
    // The pointer must not be null, because _writeList dereferences each item.
    m_vItems.push_back(std::move(a_spVariable));
}

std::string CZelqlConditionNode::serialize(EConditionForm a_eForm) const
{
    std::string l_sText;
    // The result can be ignored: without values to embed no branch returns false, and LIKE in
    // table query form throws.
    CRenderer(l_sText, a_eForm == EConditionForm::PostProcessing, nullptr).render(*this);
    return l_sText;
}

bool CZelqlConditionNode::embedInputVariables(std::string& a_sText, const std::vector<vxzel::tVariable>& a_vVariables,
                                              bool a_bPostProcessing) const
{
    // Appends to a_sText and may leave part of a condition there when it returns false, so callers
    // should use the text only on success.
    return CRenderer(a_sText, a_bPostProcessing, &a_vVariables).render(*this);
}

// Appends to both lists in written order: a = 1 AND b = 2 adds a and b to the fields, 1 and 2 to
// the values. An unsupported action throws instead of returning false, and pairs found before it
// stay in the lists.
bool CZelqlConditionNode::getFieldsAndValues(std::vector<CZelString>& a_vFields,
                                             std::vector<CZelString>& a_vValues) const
{
    for (std::vector l_vPending{this}; !l_vPending.empty();)
    {
        const CZelqlConditionNode& l_oNode = *l_vPending.back();
        l_vPending.pop_back();
        switch (l_oNode.m_eAction)
        {
        case EQUAL:
            a_vFields.push_back(l_oNode.m_sLeft);
            a_vValues.push_back(l_oNode.m_sRight);
            break;
        case LIKE:
        {
            const auto [l_sField, l_sValue] = patternAsPair(l_oNode.m_sLeft, l_oNode.m_sRight);
            a_vFields.emplace_back(l_sField);
            a_vValues.emplace_back(l_sValue);
            break;
        }
        case PARS:
            ZEL_TRACE(3, "CZelqlConditionNode::getFieldsAndValues: skipping PARS action");
            [[fallthrough]];
        case OR:
        case AND:
            l_oNode._pushOperands(l_vPending);
            break;
        default:
            throwUnsupported("getFieldsAndValues", "only AND queries are supported");
        }
    }
    return true;
}

bool CZelqlConditionNode::hasLike() const
{
    for (std::vector l_vPending{this}; !l_vPending.empty();)
    {
        const CZelqlConditionNode& l_oNode = *l_vPending.back();
        l_vPending.pop_back();
        if (l_oNode.m_eAction == LIKE)
            return true;
        if (l_oNode.m_eAction == OR || l_oNode.m_eAction == AND)
            l_oNode._pushOperands(l_vPending);
    }
    return false;
}

// The right operand is pushed first so that the left one is taken next. Null operands are left
// out, which lets the walks dereference every pending pointer unchecked.
void CZelqlConditionNode::_pushOperands(std::vector<const CZelqlConditionNode*>& a_vPending) const
{
    if (m_spRight)
        a_vPending.push_back(m_spRight.get());
    if (m_spLeft)
        a_vPending.push_back(m_spLeft.get());
}
