#include "RulebaseModel.h"

namespace vxzelserver
{

using vxzel::IZelObjectSP;

bool _isEli(const IZelObjectSP& a_spObject)
{
    return a_spObject->getClassInfo()->isDerivedFrom(g_szELI_CLASS);
}

bool _isOrderedRulebase(const IZelObjectSP& a_spObject)
{
    return a_spObject->getClassInfo()->isDerivedFrom(g_szORDERED_RULEBASE_CLASS);
}

bool _isRulebaseEntity(const IZelObjectSP& a_spObject)
{
    return a_spObject->getClassInfo()->isDerivedFrom(g_szRULEBASE_ENTITY_CLASS);
}

bool _isSharedSection(const IZelObjectSP& a_spObject)
{
    return a_spObject->getClassInfo()->isDerivedFrom(g_szSHARED_SECTION_CLASS);
}

bool _isRootEli(const IZelObjectSP& a_spEli)
{
    return a_spEli->getFieldValue(g_szPARENT_ELI).isNil();
}

bool _isRuleEli(const IZelObjectSP& a_spEli)
{
    return textOf(a_spEli, g_szENTITY_TYPE) == g_szTYPE_RULE;
}

bool _isSectionEli(const IZelObjectSP& a_spEli)
{
    return textOf(a_spEli, g_szENTITY_TYPE) == g_szTYPE_SECTION;
}

const vxzel::CZelString& textOf(const IZelObjectSP& a_spObject, std::string_view a_sField)
{
    return a_spObject->getFieldValue(a_sField).getAsString();
}

vxzel::CZelString _getEntityClassName(const IZelObjectSP& a_spRulebase, EZelEntityType a_eType)
{
    const auto l_szProperty = a_eType == EZelEntityType::Rule ? "ruleClass" : "sectionClass";
    return a_spRulebase->getClassInfo()->getProperty(l_szProperty).value_or("");
}

bool compareByPosition(const IZelObjectSP& a_spFirst, const IZelObjectSP& a_spSecond)
{
    return textOf(a_spFirst, g_szPOSITION) < textOf(a_spSecond, g_szPOSITION);
}

void showEnabledOf(const IZelObjectSP& a_spEli, const IZelObjectSP& a_spEntity)
{
    a_spEntity->setFieldValue(g_szENABLED, a_spEli->getFieldValue(g_szENABLED));
}

IZelObjectSP copyEntity(const IZelObjectSP& a_spEntity)
{
    auto l_spCopy = a_spEntity->copy();
    if (l_spCopy->hasField(g_szNUM_RULES))
        l_spCopy->setFieldValue(g_szNUM_RULES, vxzel::CZelFieldValue(0U));
    return l_spCopy;
}

} // namespace vxzelserver
