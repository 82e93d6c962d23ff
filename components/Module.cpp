#include "base/Module.h"

#include "DefaultObjectHandler.h"

static vxatlCComModule g_module{vxObjectEntry<CZelDefaultObjectHandler>()};

VX_EXPORT_MODULE(g_module)
