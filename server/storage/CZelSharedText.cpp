#include "CZelSharedText.h"

#include <unordered_map>

struct CZelSharedText::CBody final : vxatlCComObjectRootEx<>
{
    explicit CBody(vxzel::CZelString a_sText) : m_sText(std::move(a_sText)) {}
    ~CBody() override
    {
        if (const auto l_itText = getTexts().find(m_sText); l_itText != getTexts().end() && l_itText->second == this)
            getTexts().erase(l_itText);
    }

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
        m_spBody = vxMake<CBody>(vxzel::CZelString(a_sText));
        l_moTexts.emplace(m_spBody->m_sText, m_spBody.get());
    }
}

CZelSharedText CZelSharedText::own(vxzel::CZelString a_sText)
{
    CZelSharedText l_oText;
    // Such a text was often grown piece by piece, and lives long.
    a_sText.shrink_to_fit();
    if (!a_sText.empty())
        l_oText.m_spBody = vxMake<CBody>(std::move(a_sText));
    return l_oText;
}

const vxzel::CZelString& CZelSharedText::get() const
{
    static const vxzel::CZelString s_sEmpty;
    return m_spBody ? m_spBody->m_sText : s_sEmpty;
}
