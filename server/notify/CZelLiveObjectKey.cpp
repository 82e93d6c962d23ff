/*
 * Builds and compares the keys under which live objects and live queries are filed. An object's
 * key is its shared UID between a head and a tail made from its class or result set, while a
 * query's key is one text that also covers what decides on its rows. The parts stay apart in
 * memory: getText joins them, and compare walks over them without joining.
 */
#include "CZelLiveObjectKey.h"

#include "CZelBinaryQueryDefinition.h"
#include "CZelQueryRequest.h"
#include "CZelVirtualObjectInfo.h"
#include "base/Trace.h"

#include <array>

using vxzel::CZelSchemaAttributes;
using vxzel::CZelString;

namespace
{

constexpr char kSeparator = '_';

/// The frame of an object's key, and the length of its head: the UID stands between the head and the tail.
std::pair<CZelString, size_t> makeObjectFrame(const CZelVirtualObjectInfo& a_oObject,
                                              const IZelQueryDefinition* a_pQuery, const char* a_szWithoutResultSet)
{
    // A static class needs only a tail. Class Channel gives the frame _Channel with head length 0,
    // so UID 42 has the key text 42_Channel.
    if (!CZelSchemaAttributes::isDynamicSchemaName(a_oObject.getClassName()))
        return {kSeparator + a_oObject.getClassName(), 0};
    // The schema name alone does not make a key for a dynamic object, so a result set must come
    // from the object or from the query.
    if (!a_oObject.hasResultSet() && !a_pQuery)
        throw vxzel::CZelException(vxzel::EZelExceptionCode::IllegalLiveObjectKey, {}, a_szWithoutResultSet);

    // The head is the prefix and one separator; in the tail each element follows a separator of
    // its own. For UID 42 and elements that serialize to a and b, the key text is the prefix
    // followed by _42_a_b.
    auto l_sFrame = CZelString(CZelSchemaAttributes::DYNAMIC_PREFIX) + kSeparator;
    const size_t l_uHead = l_sFrame.size();
    // The object's own result set wins. The query is read only when there is none, and the check
    // above has then ruled out a null query.
    for (const auto& l_oElement : a_oObject.hasResultSet() ? a_oObject.getResultSet() : a_pQuery->getResultSet())
        (l_sFrame += kSeparator) += l_oElement.serialize();
    return {std::move(l_sFrame), l_uHead};
}

/// What decides on the rows of one SELECT or union, and is no part of the definition's own key.
CZelString describeRowChoice(const IZelQueryDefinition& a_oQuery)
{
    // Variables a=1 and b=2 give " $1:a=1:1 $1:b=1:2". A single variable a whose value is the ten
    // characters "1 $1:b=1:2" gives " $1:a=10:1 $1:b=1:2", so the two stay distinct.
    CZelString l_sText;
    if (!a_oQuery.isUnion())
    {
        // One text is a pattern in this form and a plain value in the other.
        if (!a_oQuery.getEmbeddedCondition().empty() &&
            a_oQuery.getEmbeddedConditionForm() == novix::EConditionForm::PostProcessing)
            l_sText += " PATTERNS";
        if (a_oQuery.hasGroupBy())
            l_sText += " GROUP BY" + a_oQuery.getGroupByString();
        // The lengths keep one value from passing for several.
        for (const auto& [l_sName, l_sValue] : a_oQuery.getInputVariables())
            l_sText += vxFormat(" $%u:%s=%u:%s", l_sName.size(), l_sName, l_sValue.size(), l_sValue);
    }
    else if (a_oQuery.getAuxiliaryText() == g_szVARIANT_DISTINCT_VALUES)
        l_sText += " DISTINCT";
    // The order decides which rows a limit or an offset leaves, and nothing without them.
    if (a_oQuery.hasOrderBy() && (a_oQuery.hasLimit() || a_oQuery.hasOffset()))
        l_sText += " ORDER BY" + a_oQuery.getOrderByString();
    if (a_oQuery.hasLimit())
        l_sText += " LIMIT " + a_oQuery.getLimitString();
    if (a_oQuery.hasOffset())
        l_sText += " OFFSET " + a_oQuery.getOffsetString();
    return l_sText;
}

/// Appends the choice of the query and of each of its operands, numbered by its place in the walk.
void appendRowChoices(const IZelQueryDefinition& a_oQuery, CZelString& a_sText)
{
    // The walk goes level by level. In a union whose left operand is itself a union, the root is
    // 0, its operands are 1 and 2, and the operands of the left one are 3 and 4. A limit of 10 on
    // the right operand alone then adds "#2 LIMIT 10". The raw pointers need the query to keep its
    // operands alive during the walk.
    std::vector<const IZelQueryDefinition*> l_vQueries{&a_oQuery};
    for (size_t l_uPlace = 0; l_uPlace < l_vQueries.size(); ++l_uPlace)
    {
        if (const auto l_sChoice = describeRowChoice(*l_vQueries[l_uPlace]); !l_sChoice.empty())
            a_sText += vxFormat("#%u%s", l_uPlace, l_sChoice);
        if (const auto* l_pUnion = dynamic_cast<const vxzelserver::CZelBinaryQueryDefinition*>(l_vQueries[l_uPlace]))
        {
            // Appending may move the vector's storage, which is why the loop goes by index and
            // l_pUnion points to the query, not into the vector.
            l_vQueries.push_back(l_pUnion->getLeftQuery().get());
            l_vQueries.push_back(l_pUnion->getRightQuery().get());
        }
    }
}

CZelString makeQueryText(const IZelQueryDefinition& a_oQuery)
{
    // A table query with an ID is told apart by that ID and its embedded condition; without an ID
    // it falls back on the query key like other queries.
    auto l_sText = a_oQuery.isTableQuery() && !a_oQuery.getQueryId().empty()
                       ? a_oQuery.getQueryId() + kSeparator + a_oQuery.getEmbeddedCondition()
                       : a_oQuery.getQueryKey();
    appendRowChoices(a_oQuery, l_sText);
    return l_sText;
}

} // namespace

std::string_view CZelLiveObjectKey::getHead() const
{
    // The frame's first byte is the head's length, so the head starts at index 1. The cast keeps
    // lengths of 128 and more from turning negative where char is signed.
    const std::string_view l_sFrame = m_oFrame.get();
    return l_sFrame.empty() ? l_sFrame : l_sFrame.substr(1, static_cast<unsigned char>(l_sFrame[0]));
}

std::string_view CZelLiveObjectKey::getTail() const
{
    const std::string_view l_sFrame = m_oFrame.get();
    return l_sFrame.empty() ? l_sFrame : l_sFrame.substr(1 + static_cast<unsigned char>(l_sFrame[0]));
}

CZelLiveObjectKey::CZelLiveObjectKey(const CZelVirtualObjectInfo& a_oObject)
    : CZelLiveObjectKey(makeObjectFrame(a_oObject, nullptr,
                                        "CZelLiveObjectKey::CZelLiveObjectKey-> Illegal constructor for "
                                        "Live Dynamic Object"),
                        a_oObject.getSharedMainUid())
{}

CZelLiveObjectKey::CZelLiveObjectKey(const CZelVirtualObjectInfo& a_oObject, const IZelQueryDefinition* a_pQuery)
    : CZelLiveObjectKey(makeObjectFrame(a_oObject, a_pQuery,
                                        "CZelLiveObjectKey::CZelLiveObjectKey-> Illegal use of "
                                        "constructor for Live Dynamic Object, Query Def is NULL"),
                        a_oObject.getSharedMainUid())
{}

CZelLiveObjectKey::CZelLiveObjectKey(const IZelQueryDefinition& a_oQuery) : CZelLiveObjectKey(makeQueryText(a_oQuery))
{}

// The whole text of a query key is the middle part; the frame stays empty, so head and tail are
// empty too.
CZelLiveObjectKey::CZelLiveObjectKey(CZelString a_sText) : m_oMiddle(CZelSharedText::own(std::move(a_sText))) {}

// The head length is put into a single char in front of the frame, so it must not exceed 255. The
// frame _Channel with length 0 becomes a zero byte followed by _Channel.
CZelLiveObjectKey::CZelLiveObjectKey(std::pair<CZelString, size_t> a_oFrame, CZelSharedText a_oMiddle)
    : m_oFrame(a_oFrame.first.empty()
                   ? CZelSharedText()
                   : CZelSharedText(CZelString(1, static_cast<char>(a_oFrame.second)).append(a_oFrame.first))),
      m_oMiddle(std::move(a_oMiddle))
{}

CZelString CZelLiveObjectKey::getText() const
{
    return CZelString(getHead()).append(m_oMiddle.get()).append(getTail());
}

namespace
{

/// A key's text in the pieces that it is kept in, read character by character across them.
class CPieces
{
public:
    CPieces(std::string_view a_sHead, std::string_view a_sMiddle, std::string_view a_sTail)
        : m_aPieces{a_sHead, a_sMiddle, a_sTail}
    {
        _skipEmpty();
    }

    bool done() const { return m_uPiece == m_aPieces.size(); }
    // Valid only while done is false; afterwards the index is past the last piece.
    std::string_view rest() const { return m_aPieces[m_uPiece]; }

    void advance(size_t a_uCount)
    {
        m_aPieces[m_uPiece].remove_prefix(a_uCount);
        _skipEmpty();
    }

private:
    void _skipEmpty()
    {
        // Skipping empty pieces at the start and after each advance means that rest is never empty
        // before the end. Without this compare could take steps of length 0 and never finish.
        while (!done() && m_aPieces[m_uPiece].empty())
            ++m_uPiece;
    }

    std::array<std::string_view, 3> m_aPieces;
    size_t m_uPiece = 0;
};

} // namespace

std::strong_ordering CZelLiveObjectKey::compare(const CZelLiveObjectKey& a_oOther) const
{
    const auto l_fPieces = [](const CZelLiveObjectKey& a_oKey) {
        // The pieces are views into the keys, so both keys must stay unchanged while they are
        // compared.
        return CPieces(a_oKey.getHead(), a_oKey.m_oMiddle, a_oKey.getTail());
    };
    CPieces l_oLeft = l_fPieces(*this);
    CPieces l_oRight = l_fPieces(a_oOther);
    while (!l_oLeft.done() && !l_oRight.done())
    {
        // Compares only as much as both current pieces hold, so different splits of one text are
        // equal. For 42 and _Channel against 42_Channel in one piece, the first step covers 2
        // characters and the second the remaining 8.
        const size_t l_uCount = std::min(l_oLeft.rest().size(), l_oRight.rest().size());
        if (const int l_iOrder = l_oLeft.rest().substr(0, l_uCount).compare(l_oRight.rest().substr(0, l_uCount)))
            return l_iOrder <=> 0;
        l_oLeft.advance(l_uCount);
        l_oRight.advance(l_uCount);
    }
    // One text has run out and all before was equal, so the one with characters left is the
    // greater; if both ran out, the keys are equal.
    return !l_oLeft.done() <=> !l_oRight.done();
}
