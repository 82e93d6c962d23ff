#pragma once

#include "base/Component.h"
#include "framework/Types.h"

#include <string_view>

/// A text that many objects carry alike, such as the class of every row of one query: equal texts share one copy,
/// which lives as long as one of them, and whose characters stay where they are.
class CZelSharedText
{
public:
    CZelSharedText();
    explicit CZelSharedText(std::string_view a_sText);
    CZelSharedText(const CZelSharedText&);
    CZelSharedText& operator=(const CZelSharedText&);
    ~CZelSharedText();

    /// A text that only this and its copies share, such as a UID that several tables name: it is not looked up.
    static CZelSharedText own(vxzel::CZelString a_sText);

    const vxzel::CZelString& get() const;
    operator std::string_view() const { return get(); }

private:
    struct CBody;

    /// Null for the empty text.
    vxatlCComPtr<CBody> m_spBody;
};
