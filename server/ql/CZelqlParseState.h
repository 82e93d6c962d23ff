#pragma once

#include <string>
#include <string_view>

/// A piece of the text being parsed. Unlike a string_view it is trivial, as the values on a parser's stack must be.
struct CZelqlToken
{
    const char* m_pBegin;
    size_t m_nLength;

    operator std::string_view() const { return {m_pBegin, m_nLength}; }
    std::string text() const { return {m_pBegin, m_nLength}; }
};

/// What every run of a text processor has: its text and its messages. The text must outlive it.
class CZelqlParseState
{
public:
    explicit CZelqlParseState(std::string_view a_sText);

    /// The copy of the text that the scanner works in, with the two NULs that Flex wants at its end.
    std::string& buffer() { return m_sBuffer; }

    /// The piece of the text that the scanner has matched in its buffer.
    CZelqlToken token(const char* a_pMatch, size_t a_uLength) const
    {
        return {m_sText.data() + (a_pMatch - m_sBuffer.data()), a_uLength};
    }

    void reportError(std::string_view a_sMessage);
    void reportSyntaxError() { reportError("parse error"); }
    void reportStackOverflow() { reportError("parser stack overflow"); }

    /// False when reading on, only to find more of them, would cost too much.
    bool reportInvalidCharacter(CZelqlToken a_oCharacter);

    /// Whether nothing was reported; otherwise hands out the messages.
    bool succeeded(std::string& a_sError) const;

private:
    std::string_view m_sText;
    std::string m_sBuffer;
    std::string m_sError;
    size_t m_uMessages = 0;
};
