#pragma once

#include "CZelqlParseState.h"
#include "IZelQueryDefinitionFactory.h"

#include <deque>

/// The type of a column as it is written.
struct CZelqlColumnType
{
    CZelqlToken m_oName;
    bool m_bContainer;
    bool m_bOrdered;
};

/// One parse of a query or of a result-set expression: the actions of ZelqlGrammar.y. It holds whatever they make
/// until it ends, so the grammar passes plain pointers around, and a parse that is abandoned leaks nothing.
class CZelqlQueryParse : public CZelqlParseState
{
public:
    /// Without a factory the text is a result-set expression.
    CZelqlQueryParse(std::string_view a_sText, const vxzelserver::IZelQueryDefinitionFactory* a_pFactory)
        : CZelqlParseState(a_sText), m_pFactory(a_pFactory)
    {}

    bool isQuery() const { return m_pFactory != nullptr; }

    /// Runs scanner and grammar over the text. Defined with the scanner.
    void run();

    void setResult(IZelQueryDefinition* a_pQuery) { m_pResult = a_pQuery; }
    IZelQueryDefinition* getResult() const { return m_pResult; }

    // Lists do not nest, so each kind is collected in one place until its clause is complete.
    void addColumn(CZelqlToken a_oPath, const CZelqlToken* a_pAlias, const CZelqlColumnType* a_pType);
    void addCountColumn() { m_vColumns.emplace_back(IZelQueryDefinition::kCountName); }
    void addGroupBy(CZelqlToken a_oName) { m_vGroupBy.push_back(a_oName.text()); }
    void addOrderBy(CZelqlToken a_oName, bool a_bAscending) { m_vOrderBy.emplace_back(a_oName, a_bAscending); }
    std::vector<CZelResultSetElement> takeColumns() { return std::exchange(m_vColumns, {}); }
    std::vector<vxzel::CZelString> takeGroupBy() { return std::exchange(m_vGroupBy, {}); }

    /// A SELECT of the collected columns, or of all and named `*a_pClass`, with the collected GROUP BY.
    IZelQueryDefinition* selectFromTable(const CZelqlToken* a_pClass, CZelqlToken a_oTable,
                                         CZelqlConditionNode* a_pCondition);
    IZelQueryDefinition* selectFromCode(const CZelqlToken* a_pClass, CZelqlToken a_oHandlerId);

    // A union that is refused is null, and so is all that is built on it.
    IZelQueryDefinition* unionAll(IZelQueryDefinition* a_pLeft, IZelQueryDefinition* a_pRight);
    IZelQueryDefinition* order(IZelQueryDefinition* a_pQuery);
    IZelQueryDefinition* limit(IZelQueryDefinition* a_pQuery, CZelqlToken a_oLimit, const CZelqlToken* a_pOffset);

    template <class... Arguments>
    CZelqlConditionNode* node(Arguments... a_oArguments)
    {
        return m_vNodes.emplace_back(vxMake<CZelqlConditionNode>(a_oArguments...)).get();
    }

    /// `a <> b` is built as NOT (a = b).
    template <class Right>
    CZelqlConditionNode* different(CZelqlToken a_oLeft, Right a_oRight)
    {
        using Node = CZelqlConditionNode;
        return node(Node::NOT, node(Node::PARS, node(a_oLeft, Node::EQUAL, a_oRight)));
    }

    /// A text that lives as long as the parse.
    CZelqlToken keep(std::string a_sText)
    {
        const std::string& l_sKept = m_lTexts.emplace_back(std::move(a_sText));
        return {l_sKept.data(), l_sKept.size()};
    }

    /// "name" for whatever begins with THIS or @THIS; any other name as it is.
    static CZelqlToken replaceThisWithName(CZelqlToken a_oName);

private:
    IZelQueryDefinition* _keep(IZelQueryDefinitionSP a_spQuery);
    IZelQueryDefinition* _select(const CZelqlToken* a_pClass);

    const vxzelserver::IZelQueryDefinitionFactory* m_pFactory;
    IZelQueryDefinition* m_pResult = nullptr;
    std::vector<CZelResultSetElement> m_vColumns;
    std::vector<vxzel::CZelString> m_vGroupBy;
    std::vector<CZelOrderByElement> m_vOrderBy;
    std::vector<IZelQueryDefinitionSP> m_vDefinitions;
    std::vector<CZelqlConditionNodeSP> m_vNodes;
    std::deque<std::string> m_lTexts;
};
