#pragma once

#include "CZelSharedText.h"
#include "IZelLiveEntity.h"

#include <compare>
#include <utility>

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

    vxzel::CZelString getText() const;

    friend bool operator==(const CZelLiveObjectKey& a_oLeft, const CZelLiveObjectKey& a_oRight)
    {
        return a_oLeft.compare(a_oRight) == 0;
    }
    friend std::strong_ordering operator<=>(const CZelLiveObjectKey& a_oLeft, const CZelLiveObjectKey& a_oRight)
    {
        return a_oLeft.compare(a_oRight);
    }

private:
    /// The frame, and the length of its head.
    CZelLiveObjectKey(std::pair<vxzel::CZelString, size_t> a_oFrame, CZelSharedText a_oMiddle);

    std::string_view getHead() const;
    std::string_view getTail() const;
    std::strong_ordering compare(const CZelLiveObjectKey& a_oOther) const;

    // A live row's key stands in several tables at once, and its texts are shared: the text of a key is the head of the
    // frame, the middle, and the tail of the frame. What the keys of the rows of one class or result set have around
    // the UID, their frame, is held once for all of them.
    /// Empty, or the length of the head as one character, the head and the tail.
    CZelSharedText m_oFrame;
    /// An object's UID, as its virtual object holds it. A key made from a text is all middle.
    CZelSharedText m_oMiddle;
};
