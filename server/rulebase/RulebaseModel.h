#pragma once

#include "IZelRulebaseStorageManager.h"
#include "base/Trace.h"

// The classes and fields that a rulebase is made of, and what can be told from one object alone.

namespace vxzelserver
{

inline constexpr char g_szORDERED_RULEBASE_CLASS[] = "ordered_rulebase";
inline constexpr char g_szSHARED_SECTION_CLASS[] = "shared_section";
inline constexpr char g_szELI_CLASS[] = "entity_local_instance";

// Fields of a placement. An entity's own "enabled" only shows that of the placement through which it is seen.
inline constexpr char g_szENTITY[] = "entity";
inline constexpr char g_szENTITY_TYPE[] = "entity_type";
inline constexpr char g_szOWNER[] = "owner";
inline constexpr char g_szPARENT_ELI[] = "parent_eli";
inline constexpr char g_szPOSITION[] = "position";
inline constexpr char g_szENABLED[] = "enabled";

inline constexpr char g_szTYPE_RULE[] = "rule";
inline constexpr char g_szTYPE_SECTION[] = "section";

inline constexpr char g_szROOT_KEY[] = "0";
inline constexpr char g_szFIRST_CHILD_KEY[] = "6";

inline constexpr char g_szNUM_RULES[] = "num_rules_this_section";

// Members that both replies and events carry.
inline constexpr char g_szRULEBASE_ID[] = "rulebase_id";
inline constexpr char g_szDATA[] = "data";
inline constexpr char g_szELI[] = "eli";
inline constexpr char g_szELI_UID_DELETED[] = "eli_uid_deleted";

bool _isEli(const vxzel::IZelObjectSP& a_spObject);
bool _isOrderedRulebase(const vxzel::IZelObjectSP& a_spObject);
bool _isRulebaseEntity(const vxzel::IZelObjectSP& a_spObject);
bool _isSharedSection(const vxzel::IZelObjectSP& a_spObject);
bool _isRootEli(const vxzel::IZelObjectSP& a_spEli);
bool _isRuleEli(const vxzel::IZelObjectSP& a_spEli);
bool _isSectionEli(const vxzel::IZelObjectSP& a_spEli);

/// A field as text; of a reference, its UID.
const vxzel::CZelString& textOf(const vxzel::IZelObjectSP& a_spObject, std::string_view a_sField);

/// The class of the rules, or of the sections, of a rulebase.
vxzel::CZelString _getEntityClassName(const vxzel::IZelObjectSP& a_spRulebase, EZelEntityType a_eType);

/// The order of siblings.
bool compareByPosition(const vxzel::IZelObjectSP& a_spFirst, const vxzel::IZelObjectSP& a_spSecond);

/// Makes the entity, in memory, show whether that placement of it is enabled.
void showEnabledOf(const vxzel::IZelObjectSP& a_spEli, const vxzel::IZelObjectSP& a_spEntity);

/// A copy with a UID of its own. That of a section holds no rules yet.
vxzel::IZelObjectSP copyEntity(const vxzel::IZelObjectSP& a_spEntity);

[[noreturn]] inline void throwRefusal(const char* a_szName, const char* a_szMessage,
                                      const char* a_szSource = __builtin_FILE(), int a_nLine = __builtin_LINE())
{
    vxzel::errorMsgWithThrow(a_szName, vxzel::EZelExceptionCode::RulebaseRefusal, a_szMessage, {}, {}, a_szSource,
                             a_nLine);
}

} // namespace vxzelserver
