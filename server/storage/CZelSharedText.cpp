#include "CZelSharedText.h"

#include <unordered_map>

struct CZelSharedText::CBody final : vxatlCComObjectRootEx<>
{
    explicit CBody(std::string_view a_sText) : m_sText(a_sText) {}
    ~CBody() override { getTexts().erase(m_sText); }

    /// The texts in use. Never destroyed, so that a text may outlive the others at exit.
    static std::unordered_map<std::string_view, CBody*>& getTexts()
    {
        static auto& s_moTexts = *new std::unordered_map<std::string_view, CBody*>();
        return s_moTexts;
    }

    const vxzel::CZelString m_sText;
};

CZelSharedText::CZelSharedText() = default;
CZelSharedText::CZelSharedText(const CZelSharedText&) = default;
CZelSharedText& CZelSharedText::operator=(const CZelSharedText&) = default;
CZelSharedText::~CZelSharedText() = default;

CZelSharedText::CZelSharedText(std::string_view a_sText)
{
    if (a_sText.empty())
        return;
    auto& l_moTexts = CBody::getTexts();
    if (const auto l_itText = l_moTexts.find(a_sText); l_itText != l_moTexts.end())
        m_spBody = l_itText->second;
    else
    {
        m_spBody = vxMake<CBody>(a_sText);
        l_moTexts.emplace(m_spBody->m_sText, m_spBody.get());
    }
}

const vxzel::CZelString& CZelSharedText::get() const
{
    static const vxzel::CZelString s_sEmpty;
    return m_spBody ? m_spBody->m_sText : s_sEmpty;
}
