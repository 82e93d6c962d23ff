#include "base/Module.h"

#include "CZelServer.h"

// JOINS HERE (storage): the validator's include and entry
static vxatlCComModule zelserverModule{vxObjectEntry<CZelServer>({}, CZelServer::registrationHook)};

VX_EXPORT_MODULE(zelserverModule)
