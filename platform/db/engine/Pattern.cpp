/*
 * Splits a pattern at its wildcards once, then matches texts by finding the pieces in order.
 */
#include "db/engine/Pattern.h"

namespace novix::engine
{

Pattern::Pattern(std::string_view text, bool hasEscapes) : m_pieces(1)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        // `a%%b` gives the pieces `a` and `b`, as adjacent wildcards count as one.
        if (hasEscapes && text[i] == '\\' && i + 1 < text.size())
            m_pieces.back() += text[++i];
        else if (text[i] != '%')
            m_pieces.back() += text[i];
        else if (!hasWildcard() || !m_pieces.back().empty())
            m_pieces.emplace_back();
    }
}

bool Pattern::matches(std::string_view text) const
{
    if (!hasWildcard())
        return text == prefix();
    if (!text.starts_with(prefix()))
        return false;

    // Without this, `a%a` would match `a` alone.
    text.remove_prefix(prefix().size());
    for (size_t i = 1; i + 1 < m_pieces.size(); ++i)
    {
        // The earliest find leaves the most text for later pieces.
        const size_t position = text.find(m_pieces[i]);
        if (position == text.npos)
            return false;
        text.remove_prefix(position + m_pieces[i].size());
    }
    return text.ends_with(m_pieces.back());
}

} // namespace novix::engine
