#include "CZelSharedText.h"

#include "base/Trace.h"

#include <cstdlib>
#include <thread>

struct CZelSharedText::CBody final : vxatlCComObjectRootEx<>
{
    explicit CBody(vxzel::CZelString a_sText) : m_sText(std::move(a_sText)) {}
    ~CBody() override
    {
        auto* const l_pTexts = getTexts();
        if (!l_pTexts)
            return;
        if (const auto l_itText = l_pTexts->find(m_sText); l_itText != l_pTexts->end() && l_itText->second == this)
            l_pTexts->erase(l_itText);
    }

    using CTexts = std::unordered_map<std::string_view, CBody*>;

    struct CTable
    {
        ~CTable() { s_bGone = true; }

        CTexts m_moTexts;
        const std::thread::id m_oThread = std::this_thread::get_id();
        static inline bool s_bGone = false;
    };

    /// The texts in use; null once they are gone at exit, which a text that is held longer may outlive.
    static CTexts* getTexts()
    {
        static CTable s_oTable;
        if (CTable::s_bGone)
            return nullptr;
        // Nothing here is guarded, and a lost entry would be a text that is freed while its copies hold it.
        if (s_oTable.m_oThread != std::this_thread::get_id())
        {
            vxError("Shared texts are used on a second thread, and belong to one thread alone");
            std::abort();
        }
        return &s_oTable.m_moTexts;
    }

    const vxzel::CZelString m_sText;
};

CZelSharedText::CZelSharedText() = default;
CZelSharedText::CZelSharedText(const CZelSharedText&) = default;
CZelSharedText& CZelSharedText::operator=(const CZelSharedText&) = default;
CZelSharedText::~CZelSharedText() = default;

CZelSharedText::CZelSharedText(std::string_view a_sText)
{
    auto* const l_pTexts = CBody::getTexts();
    if (a_sText.empty() || !l_pTexts)
    {
        *this = own(vxzel::CZelString(a_sText));
        return;
    }
    if (const auto l_itText = l_pTexts->find(a_sText); l_itText != l_pTexts->end())
        m_spBody = l_itText->second;
    else
    {
        m_spBody = vxMake<CBody>(vxzel::CZelString(a_sText));
        l_pTexts->emplace(m_spBody->m_sText, m_spBody.get());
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
