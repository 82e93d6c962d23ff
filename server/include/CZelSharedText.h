#pragma once

#include "base/Component.h"
#include "framework/Types.h"

#include <functional>
#include <string_view>
#include <unordered_map>

/// A text that many objects carry alike, such as the class of every row of one query: equal texts share one copy,
/// which lives as long as one of them, and whose characters stay where they are.
///
/// The copies are found through one table for the whole process, which belongs to the thread that used it first: the
/// daemon's. Another thread that looks a text up, or lets go of the last copy of one, aborts the process. A text and
/// its copies are counted without atomics, so they too stay on that thread.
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

#ifdef __GLIBCXX__
// libstdc++ keeps the hash beside each entry unless the hasher cannot throw and is fast, and it counts every hasher
// as fast but those of texts and of long double, which it names in __is_fast_hash.
static_assert(!std::__cache_default<std::string_view, CZelTextHash>::value,
              "the tables keyed on shared texts would keep a hash beside each entry");
#endif
