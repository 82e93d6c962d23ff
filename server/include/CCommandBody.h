#pragma once

#include "base/MemberNames.h"
#include "base/RecordSet.h"

#include <optional>

/// Reads the members of a command's body, or of a set inside it.
class CCommandBody
{
public:
    /// The body of a request. The request frame has made sure that there is one before a handler runs.
    explicit CCommandBody(const CkrsetSP& a_spRequest) : m_spSet(a_spRequest->get(g_szNOVI_CMD_BODY)) {}

    /// Reads a nested set in the same way.
    static CCommandBody over(CkrsetSP a_spSet) { return CCommandBody(std::move(a_spSet), Nested()); }

    /// Whether the member is there as a text, be it empty.
    bool hasText(std::string_view a_sName) const { return krobj_get(*m_spSet, a_sName) != nullptr; }

    /// Empty when the member is absent or is not a text.
    const std::string& text(std::string_view a_sName) const { return krobj_gettext(*m_spSet, a_sName); }

    /// A member of any kind, or none.
    CkrsetSP set(std::string_view a_sName) const { return krobj_getobj(*m_spSet, a_sName); }

    /// The digit with which the member's text begins; nothing when it is absent or begins otherwise.
    std::optional<int> leadingDigit(std::string_view a_sName) const
    {
        const char l_cFirst = text(a_sName)[0];
        return l_cFirst >= '0' && l_cFirst <= '9' ? std::optional(l_cFirst - '0') : std::nullopt;
    }

private:
    struct Nested
    {
    };

    CCommandBody(CkrsetSP a_spSet, Nested) : m_spSet(std::move(a_spSet)) {}

    CkrsetSP m_spSet;
};
