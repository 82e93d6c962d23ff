#include "CZelSchemaName.h"

#include "base/Trace.h"
#include "framework/Object.h"

namespace vxzelserver
{

vxzel::CZelString CZelNewDynSchemaName::_createStringRep() const
{
    constexpr auto kSeparator = "-";

    vxzel::CZelString l_sJoined;
    for (const auto& l_sField : m_soFields)
        l_sJoined.append(l_sJoined.empty() ? "" : kSeparator).append(l_sField);
    ZEL_TRACE(3, "CZelNewDynSchemaName::_createStringRep : INFO: Created schema name - %s", l_sJoined);

    return vxzel::CZelString(vxzel::CZelSchemaAttributes::DYNAMIC_PREFIX) + kSeparator +
           vxzel::zelCreateStringMD5(l_sJoined);
}

} // namespace vxzelserver
