#include "CZelqlParseState.h"

#include <algorithm>

namespace
{
constexpr size_t kMostMessages = 100;
constexpr size_t kLongText = 64 * 1024;
constexpr size_t kEndMarks = 2;
} // namespace

CZelqlParseState::CZelqlParseState(std::string_view a_sText)
    : m_sText(a_sText), m_sBuffer(a_sText.size() + kEndMarks, '\0')
{
    // At each NUL, Flex scans the current token again, so a literal full of them would take quadratic time. The
    // scanners see another control character in its place, which their rules treat alike; tokens keep the NUL.
    std::ranges::replace_copy(a_sText, m_sBuffer.begin(), '\0', '\1');
}

void CZelqlParseState::reportError(std::string_view a_sMessage)
{
    if (m_uMessages++ > 0)
        m_sError += "; ";
    m_sError += a_sMessage;
}

bool CZelqlParseState::reportInvalidCharacter(CZelqlToken a_oCharacter)
{
    reportError("invalid character <" + a_oCharacter.text() + '>');
    // Before it calls a backslash invalid the scanner looks for a reference, which can take it to the end of the text.
    return m_uMessages < kMostMessages && m_sText.size() <= kLongText;
}

bool CZelqlParseState::succeeded(std::string& a_sError) const
{
    if (m_uMessages > 0)
        a_sError = m_sError;
    return m_uMessages == 0;
}
