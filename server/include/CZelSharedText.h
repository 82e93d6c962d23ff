#pragma once

#include "base/Component.h"
#include "framework/Types.h"

#include <functional>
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

/// Hashes the text that a shared text holds, for a table keyed on it. Unlike the standard hash of a text, the table
/// does not keep its value beside each entry: one word less an entry, where an entry is a row of a live query.
struct CZelTextHash
{
    size_t operator()(std::string_view a_sText) const noexcept { return std::hash<std::string_view>()(a_sText); }
};
