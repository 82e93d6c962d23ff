#pragma once

#include "addon/RequestHandler.h"

/// Carries the two record sets of one command to the daemon's request dispatcher.
class CZelKrmCommandParams final : public vxatlCComObjectRootEx<IKrmCommandParams>
{
public:
    CZelKrmCommandParams(CkrsetSP a_spClientSet, CkrsetSP a_spCommandSet);
    ~CZelKrmCommandParams() override;

    vxStatus GetClientSet(CkrsetSP& a_spClientSet) override;
    vxStatus GetCommandSet(CkrsetSP& a_spCommandSet) override;

private:
    CkrsetSP m_spClientSet;
    CkrsetSP m_spCommandSet;
};
