#pragma once

#include "IZelLiveEntity.h"

#include <compare>

/// The identity of a live object or a live query: requests that give the same key share one entity.
class CZelLiveObjectKey
{
public:
    /// An object of a static class is known by its UID and class, a dynamic one by its UID and result set.
    /// Throws for a dynamic object without a result set.
    explicit CZelLiveObjectKey(const CZelVirtualObjectInfo& a_oObject);

    /// A dynamic object without a result set takes that of its query, which may be null. Throws when it has neither.
    CZelLiveObjectKey(const CZelVirtualObjectInfo& a_oObject, const IZelQueryDefinition* a_pQuery);

    /// Of a query that has been run. Queries that select different rows have different keys.
    explicit CZelLiveObjectKey(const IZelQueryDefinition& a_oQuery);

    explicit CZelLiveObjectKey(vxzel::CZelString a_sText);

    // A key that was moved from still has its text.
    CZelLiveObjectKey(const CZelLiveObjectKey&) = default;
    CZelLiveObjectKey& operator=(const CZelLiveObjectKey&) = default;

    const vxzel::CZelString& getText() const { return m_spText->m_sText; }

    friend bool operator==(const CZelLiveObjectKey& a_oLeft, const CZelLiveObjectKey& a_oRight)
    {
        return a_oLeft.getText() == a_oRight.getText();
    }
    friend auto operator<=>(const CZelLiveObjectKey& a_oLeft, const CZelLiveObjectKey& a_oRight)
    {
        return a_oLeft.getText() <=> a_oRight.getText();
    }

private:
    /// A live row's key stands in several tables at once, and a dynamic one is long: its copies share one text.
    struct CText final : vxatlCComObjectRootEx<>
    {
        vxzel::CZelString m_sText;
    };

    vxatlCComPtr<CText> m_spText;
};
