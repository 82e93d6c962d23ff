#include "ZelqlParser.h"

#include "CZelqlMacroParse.h"
#include "CZelqlQueryParse.h"
#include "base/Trace.h"

#include <algorithm>

using namespace std::string_view_literals;

bool parseZelqlQuery(std::string_view a_sQuery, const vxzelserver::IZelQueryDefinitionFactory& a_oFactory,
                     IZelQueryDefinitionSP& a_spDefinition, std::string& a_sError)
{
    CZelqlQueryParse l_oParse(a_sQuery, &a_oFactory);
    l_oParse.run();
    if (!l_oParse.succeeded(a_sError))
        return false;
    a_spDefinition = l_oParse.getResult();
    return true;
}

bool parseResultSetExpression(std::string_view a_sExpression, std::vector<CZelResultSetElement>& a_vResultSet,
                              std::string& a_sError)
{
    CZelqlQueryParse l_oParse(a_sExpression, nullptr);
    l_oParse.run();
    if (!l_oParse.succeeded(a_sError))
        return false;
    a_vResultSet = l_oParse.takeColumns();
    return true;
}

bool preprocessMacros(std::string_view a_sText, std::string& a_sProcessed, std::string& a_sError)
{
    // Without these marks a text is plain text to the preprocessor, which gives it back as it is. Most texts have none,
    // and their run took 11,000 of the 397,000 instructions of `address IN` a list of 10. Each mark is looked for on
    // its own, since that is a memchr, where looking for any of them loops over the marks at each character.
    if (std::ranges::none_of("#[];"sv, [&](char a_cMark) { return a_sText.find(a_cMark) != std::string_view::npos; }))
    {
        a_sProcessed = a_sText;
        return true;
    }
    CZelqlMacroParse l_oParse(a_sText);
    l_oParse.run();
    if (!l_oParse.succeeded(a_sError))
        return false;
    a_sProcessed = l_oParse.takeOutput();
    return true;
}

bool checkUnionCompatibility(const IZelQueryDefinition& a_oLeft, const IZelQueryDefinition& a_oRight,
                             std::string& a_sMessage)
{
    const auto l_fRefuse = [&](std::string a_sReason) {
        a_sMessage = std::move(a_sReason);
        return false;
    };

    if (a_oLeft.isSelectAll() != a_oRight.isSelectAll())
        return l_fRefuse("Queries differ by result set. One has an asterisk and the other does not");
    if (a_oLeft.isSelectAll())
    {
        return a_oLeft.getVirtualObjectClassName() == a_oRight.getVirtualObjectClassName() ||
               l_fRefuse("Queries have different virtual object class names");
    }

    const auto& l_vLeft = a_oLeft.getResultSet();
    const auto& l_vRight = a_oRight.getResultSet();
    if (l_vLeft.size() != l_vRight.size())
        return l_fRefuse("Queries result sets are of different sizes");

    constexpr auto kType = &CZelResultSetElement::getSchemaTypeName;
    const auto [l_itLeft, l_itRight] = std::ranges::mismatch(l_vLeft, l_vRight, {}, kType, kType);
    if (l_itLeft == l_vLeft.end())
        return true;
    return l_fRefuse(vxFormat("Queries differ by result set type. Left-side field name: \"%s\" type: %s. Right field "
                              "name: \"%s\". type: %s",
                              l_itLeft->getZelFlatName(), l_itLeft->getSchemaTypeName(), l_itRight->getZelFlatName(),
                              l_itRight->getSchemaTypeName()));
}
