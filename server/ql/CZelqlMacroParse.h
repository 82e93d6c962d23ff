#pragma once

#include "CZelqlParseState.h"
#include "framework/FeaturesCache.h"

/// One run of the macro preprocessor: the actions of MacroGrammar.y.
class CZelqlMacroParse : public CZelqlParseState
{
public:
    using CZelqlParseState::CZelqlParseState;

    /// Runs scanner and grammar over the text. Defined with the scanner.
    void run();

    void addText(CZelqlToken a_oText) { m_sOutput += a_oText; }

    void testFeature(CZelqlToken a_oName)
    {
        m_bKeep = m_bKeep || vxzelutils::CFeaturesCache::instance().isFeatureEnabled(a_oName);
    }

    void addFragment(CZelqlToken a_oText)
    {
        if (m_bKeep)
            addText(a_oText);
    }

    void endMacro() { m_bKeep = false; }

    std::string takeOutput() { return std::move(m_sOutput); }

private:
    std::string m_sOutput;
    /// Whether one of the current macro's features is enabled.
    bool m_bKeep = false;
};
