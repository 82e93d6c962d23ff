/*
 * Lists the object handler and the three query handlers in one module object, and exports that
 * object from the module.
 */
#include "base/Module.h"

#include "CompoundQueryHandler.h"
#include "DefaultObjectHandler.h"
#include "TableQueryHandler.h"

static vxatlCComModule g_module{vxObjectEntry<CZelDefaultObjectHandler>(), vxObjectEntry<CZelTableQueryHandler>(),
                                vxObjectEntry<CZelPostProcessingQueryHandler>(),
                                vxObjectEntry<CZelUnionQueryHandler>()};

VX_EXPORT_MODULE(g_module)
