#pragma once

#include "addon/Addon.h"

/// An add-on of its own, which answers whether an object may carry a name in its table. It asks the client's view of
/// the database, and then the management web service when that manages the table's names. It keeps nothing between
/// commands.
class CKrmValidateNameUniqueness : public vxatlCComCoClass<IKrmAddon, CSrvKrmHandler>
{
public:
    static constexpr tag_vxGUID CLSID = vxGuid("{0536FDB5-6964-40DE-88F8-E0F62A0913BC}");

    CKrmValidateNameUniqueness();
    ~CKrmValidateNameUniqueness() override;

    vxStatus Init(IKrmAddonSiteSP a_spSite) override;
    vxStatus HandleRequest(const CkrsetSP& a_spClientSet, const CkrsetSP& a_spCommandSet) override;

private:
    T_env* m_pEnvironment = nullptr;
};
