/*
 * Puts both classes into one module object, each with its registration function, and exports it.
 */
#include "base/Module.h"

#include "CKrmValidateNameUniqueness.h"
#include "CZelServer.h"

static vxatlCComModule zelserverModule{vxObjectEntry<CZelServer>({}, CZelServer::registrationHook),
                                       vxObjectEntry<CKrmValidateNameUniqueness>({}, registerAddonInterfaceNames)};

VX_EXPORT_MODULE(zelserverModule)
