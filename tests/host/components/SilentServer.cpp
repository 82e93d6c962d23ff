#include "addon/Addon.h"
#include "base/Module.h"

namespace
{

/// Stands for the server's add-on, or for another one, in a library that exports no save callback.
template <const tag_vxGUID& ClassId>
class CSilentAddon : public vxatlCComCoClass<CSrvKrmHandler, IKrmAddon>
{
public:
    static constexpr tag_vxGUID CLSID = ClassId;

    vxStatus Init(IKrmAddonSiteSP) override { return vxS_OK; }
    vxStatus HandleRequest(const CkrsetSP&, const CkrsetSP&) override { return SendReplySet(vxS_OK, nullptr, true); }
};

constexpr tag_vxGUID kOtherAddon = vxGuid("{5D1F3C1A-8B0E-4C61-9F27-3A6E0B9C4D12}");

vxatlCComModule g_module{vxObjectEntry<CSilentAddon<CLSID_CZelServer>>(), vxObjectEntry<CSilentAddon<kOtherAddon>>()};

} // namespace

VX_EXPORT_MODULE(g_module)
