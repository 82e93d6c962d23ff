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

    explicit CZelLiveObjectKey(vxzel::CZelString a_sText) : m_sText(std::move(a_sText)) {}

    const vxzel::CZelString& getText() const { return m_sText; }

    friend auto operator<=>(const CZelLiveObjectKey&, const CZelLiveObjectKey&) = default;

private:
    vxzel::CZelString m_sText;
};
