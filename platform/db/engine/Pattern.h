#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace novix::engine
{

/// A text in which `%` matches any run of characters.
class Pattern
{
public:
    /// With `hasEscapes`, a backslash and the character after it stand for that character. One at the end is itself.
    Pattern(std::string_view text, bool hasEscapes);

    bool hasWildcard() const { return m_pieces.size() > 1; }

    /// Whether it matches the texts that begin with prefix(), and no others: its one wildcard ends it.
    bool isPrefix() const { return m_pieces.size() == 2 && m_pieces.back().empty(); }

    /// What every match begins with: the whole text when there is no wildcard.
    const std::string& prefix() const { return m_pieces.front(); }

    bool matches(std::string_view text) const;

private:
    /// The texts around the wildcards.
    std::vector<std::string> m_pieces;
};

} // namespace novix::engine
