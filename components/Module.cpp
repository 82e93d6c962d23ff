#include "base/Module.h"

static vxatlCComModule g_module{};

VX_EXPORT_MODULE(g_module)
