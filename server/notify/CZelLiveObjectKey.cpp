#include "CZelLiveObjectKey.h"

#include "CZelBinaryQueryDefinition.h"
#include "CZelQueryRequest.h"
#include "CZelVirtualObjectInfo.h"
#include "base/Trace.h"

using vxzel::CZelSchemaAttributes;
using vxzel::CZelString;

namespace
{

constexpr char kSeparator = '_';

CZelString makeObjectText(const CZelVirtualObjectInfo& a_oObject, const IZelQueryDefinition* a_pQuery,
                          const char* a_szWithoutResultSet)
{
    if (!CZelSchemaAttributes::isDynamicSchemaName(a_oObject.getClassName()))
        return a_oObject.getMainUid() + kSeparator + a_oObject.getClassName();
    if (!a_oObject.hasResultSet() && !a_pQuery)
        throw vxzel::CZelException(vxzel::EZelExceptionCode::IllegalLiveObjectKey, {}, a_szWithoutResultSet);

    auto l_sText = CZelString(CZelSchemaAttributes::DYNAMIC_PREFIX) + kSeparator + a_oObject.getMainUid();
    for (const auto& l_oElement : a_oObject.hasResultSet() ? a_oObject.getResultSet() : a_pQuery->getResultSet())
        (l_sText += kSeparator) += l_oElement.serialize();
    return l_sText;
}

/// What decides on the rows of one SELECT or union, and is no part of the definition's own key.
CZelString describeRowChoice(const IZelQueryDefinition& a_oQuery)
{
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
    std::vector<const IZelQueryDefinition*> l_vQueries{&a_oQuery};
    for (size_t l_uPlace = 0; l_uPlace < l_vQueries.size(); ++l_uPlace)
    {
        if (const auto l_sChoice = describeRowChoice(*l_vQueries[l_uPlace]); !l_sChoice.empty())
            a_sText += vxFormat("#%u%s", l_uPlace, l_sChoice);
        if (const auto* l_pUnion = dynamic_cast<const vxzelserver::CZelBinaryQueryDefinition*>(l_vQueries[l_uPlace]))
        {
            l_vQueries.push_back(l_pUnion->getLeftQuery().get());
            l_vQueries.push_back(l_pUnion->getRightQuery().get());
        }
    }
}

CZelString makeQueryText(const IZelQueryDefinition& a_oQuery)
{
    auto l_sText = a_oQuery.isTableQuery() && !a_oQuery.getQueryId().empty()
                       ? a_oQuery.getQueryId() + kSeparator + a_oQuery.getEmbeddedCondition()
                       : a_oQuery.getQueryKey();
    appendRowChoices(a_oQuery, l_sText);
    return l_sText;
}

} // namespace

CZelLiveObjectKey::CZelLiveObjectKey(const CZelVirtualObjectInfo& a_oObject)
    : CZelLiveObjectKey(makeObjectText(a_oObject, nullptr,
                                       "CZelLiveObjectKey::CZelLiveObjectKey-> Illegal constructor for Live Dynamic "
                                       "Object"))
{}

CZelLiveObjectKey::CZelLiveObjectKey(const CZelVirtualObjectInfo& a_oObject, const IZelQueryDefinition* a_pQuery)
    : CZelLiveObjectKey(makeObjectText(a_oObject, a_pQuery,
                                       "CZelLiveObjectKey::CZelLiveObjectKey-> Illegal use of constructor for Live "
                                       "Dynamic Object, Query Def is NULL"))
{}

CZelLiveObjectKey::CZelLiveObjectKey(const IZelQueryDefinition& a_oQuery) : CZelLiveObjectKey(makeQueryText(a_oQuery))
{}

CZelLiveObjectKey::CZelLiveObjectKey(CZelString a_sText) : m_spText(vxMake<CText>())
{
    // The text was grown piece by piece, and lives as long as the row.
    a_sText.shrink_to_fit();
    m_spText->m_sText = std::move(a_sText);
}
