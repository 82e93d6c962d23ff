#pragma once

#include <map>
#include <string>

/// Whole-number settings of the installed product, by section and name.
using CProductValues = std::map<std::string, std::map<std::string, int>>;

inline constexpr char g_szPRODUCT_SECTION[] = "KR1";

/// Called by the daemon before it loads its add-ons.
void VXPROD_SetValues(CProductValues values);

int VXPROD_GetValue(const std::string& section, const std::string& name, int fallback);

/// Whether this is the multi-domain edition: "MultiDomain" of "KR1", by default not.
bool is_ydr();

/// Whether this is the primary management server: "Primary" of "KR1", by default it is.
bool KrIsPrimary();

/// Whether the daemon runs in local mode: "LocalMode" of "KR1", by default not.
bool KrIsLocalMode();
