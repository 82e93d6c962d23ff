#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace novix::engine
{

/// One side of a comparison, or a member of a list, as it was written.
struct Operand
{
    std::string text;
    bool isQuoted = false;
};

/// The syntax tree of a condition in either form.
struct Condition
{
    enum class Kind
    {
        And,
        Or,
        Not,
        Less,
        More,
        Equal,
        /// Equal under an ESCAPE clause.
        EqualEscaped,
        In,
        /// A field that stands alone.
        IsTrue
    };

    Kind kind = Kind::And;
    Operand left;
    std::vector<Operand> right;
    /// What And, Or and Not apply to. A chain of one operator is one node.
    std::vector<Condition> parts;
    int depth = 0;

    static Condition join(Kind kind, Condition first, Condition second);
    static Condition negate(Condition part);
};

/// Throws NOVI_E_BAD_CONDITION for a text that does not parse, or is too deep or too large.
Condition parseCondition(std::string_view text);

/// Counts the operators of a text while it is scanned, so that neither the parser's stack nor the SQL outgrows bounds.
class OperatorCount
{
public:
    void addJunction();
    void addPrefix();

private:
    int m_junctions = 0;
    int m_prefixes = 0;
};

} // namespace novix::engine
