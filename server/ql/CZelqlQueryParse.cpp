/*
 * Builds query definitions from the pieces that the grammar recognises. Columns, GROUP BY names
 * and ORDER BY entries pile up in members until a select or order call moves them into a
 * definition, so a clause must be complete before that call. The definitions made here are owned
 * by the parse and passed around as plain pointers. A refusal is collected as a message, which
 * makes the whole parse fail even where a query is still returned.
 */
#include "CZelqlQueryParse.h"

#include "ZelqlParser.h"

namespace
{

// The word must not be empty, since its first character is read unchecked.
bool beginsWithDigit(std::string_view a_sWord)
{
    return a_sWord.front() >= '0' && a_sWord.front() <= '9';
}

} // namespace

void CZelqlQueryParse::addColumn(CZelqlToken a_oPath, const CZelqlToken* a_pAlias, const CZelqlColumnType* a_pType)
{
    m_vColumns.emplace_back(a_oPath, a_pAlias ? a_pAlias->text().c_str() : nullptr,
                            a_pType ? a_pType->m_oName.text().c_str() : nullptr, a_pType && a_pType->m_bContainer,
                            a_pType && a_pType->m_bOrdered);
}

IZelQueryDefinition* CZelqlQueryParse::selectFromTable(const CZelqlToken* a_pClass, CZelqlToken a_oTable,
                                                       CZelqlConditionNode* a_pCondition)
{
    IZelQueryDefinition* l_pQuery = _select(a_pClass);
    l_pQuery->setTableName(a_oTable.text());
    if (a_pCondition)
        l_pQuery->setCondition(a_pCondition);
    if (!m_vGroupBy.empty())
        l_pQuery->setGroupBy(takeGroupBy());
    return l_pQuery;
}

IZelQueryDefinition* CZelqlQueryParse::selectFromCode(const CZelqlToken* a_pClass, CZelqlToken a_oHandlerId)
{
    IZelQueryDefinition* l_pQuery = _select(a_pClass);
    l_pQuery->setQueryHandlerId(a_oHandlerId.text());
    return l_pQuery;
}

IZelQueryDefinition* CZelqlQueryParse::unionAll(IZelQueryDefinition* a_pLeft, IZelQueryDefinition* a_pRight)
{
    // A null side comes from a union refused further in, which has already left its message, so no
    // second one is added.
    if (!a_pLeft || !a_pRight)
        return nullptr;
    if (std::string l_sMessage; !checkUnionCompatibility(*a_pLeft, *a_pRight, l_sMessage))
    {
        reportError(l_sMessage);
        return nullptr;
    }
    return _keep(m_pFactory->createUnionQueryDefinition(a_pLeft, a_pRight));
}

IZelQueryDefinition* CZelqlQueryParse::order(IZelQueryDefinition* a_pQuery)
{
    if (a_pQuery)
        a_pQuery->setOrderBy(std::move(m_vOrderBy));
    return a_pQuery;
}

IZelQueryDefinition* CZelqlQueryParse::limit(IZelQueryDefinition* a_pQuery, CZelqlToken a_oLimit,
                                             const CZelqlToken* a_pOffset)
{
    // A limit such as `-1` or `abc` is reported and the query comes back without one. The offset
    // is judged only once the limit has passed.
    if (!beginsWithDigit(a_oLimit))
        reportError("Limit has illegal value: " + a_oLimit.text());
    else if (a_pOffset && !beginsWithDigit(*a_pOffset))
        reportError("Offset has illegal value: " + a_pOffset->text());
    else if (a_pQuery)
    {
        a_pQuery->setLimit(a_oLimit);
        if (a_pOffset)
            a_pQuery->setOffset(*a_pOffset);
    }
    return a_pQuery;
}

CZelqlToken CZelqlQueryParse::replaceThisWithName(CZelqlToken a_oName)
{
    // The returned token points into a string literal, so it stays valid after the call.
    constexpr std::string_view kName = "name";
    const std::string_view l_sName = a_oName;
    const bool l_bThis = l_sName.starts_with("THIS") || l_sName.starts_with("@THIS");
    return l_bThis ? CZelqlToken{kName.data(), kName.size()} : a_oName;
}

IZelQueryDefinition* CZelqlQueryParse::_select(const CZelqlToken* a_pClass)
{
    IZelQueryDefinition* l_pQuery = _keep(m_pFactory->createQueryDefinition());
    if (!a_pClass)
        l_pQuery->setResultSet(takeColumns());
    else
    {
        l_pQuery->setSelectAll();
        l_pQuery->setVirtualObjectClassName(a_pClass->text());
    }
    return l_pQuery;
}

IZelQueryDefinition* CZelqlQueryParse::_keep(IZelQueryDefinitionSP a_spQuery)
{
    // The vector may move its smart pointers as it grows, but not the definitions they point to,
    // so pointers given out earlier stay good.
    return m_vDefinitions.emplace_back(std::move(a_spQuery)).get();
}
