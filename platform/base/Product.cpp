#include "base/Product.h"

namespace
{
CProductValues g_values;
}

void VXPROD_SetValues(CProductValues values)
{
    g_values = std::move(values);
}

int VXPROD_GetValue(const std::string& section, const std::string& name, int fallback)
{
    const auto values = g_values.find(section);
    if (values == g_values.end())
        return fallback;
    const auto value = values->second.find(name);
    return value == values->second.end() ? fallback : value->second;
}

bool is_ydr()
{
    return VXPROD_GetValue(g_szPRODUCT_SECTION, "MultiDomain", 0) != 0;
}

bool KrIsPrimary()
{
    return VXPROD_GetValue(g_szPRODUCT_SECTION, "Primary", 1) != 0;
}

bool KrIsLocalMode()
{
    return VXPROD_GetValue(g_szPRODUCT_SECTION, "LocalMode", 0) != 0;
}
