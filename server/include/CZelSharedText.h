#pragma once

#include "base/Component.h"
#include "framework/Types.h"

#include <string_view>

/// A text that many objects carry alike, such as the class of every row of one query: equal texts share one copy,
/// which lives as long as one of them.
class CZelSharedText
{
public:
    CZelSharedText();
    explicit CZelSharedText(std::string_view a_sText);
    CZelSharedText(const CZelSharedText&);
    CZelSharedText& operator=(const CZelSharedText&);
    ~CZelSharedText();

    const vxzel::CZelString& get() const;

private:
    struct CBody;

    /// Null for the empty text.
    vxatlCComPtr<CBody> m_spBody;
};
