#include "CZelKrmCommandParams.h"

#include "base/Trace.h"

CZelKrmCommandParams::CZelKrmCommandParams(CkrsetSP a_spClientSet, CkrsetSP a_spCommandSet)
    : m_spClientSet(std::move(a_spClientSet)), m_spCommandSet(std::move(a_spCommandSet))
{
    ZEL_TRACE(4, "CZelKrmCommandParams::CZelKrmCommandParams-->c'tor");
}

CZelKrmCommandParams::~CZelKrmCommandParams()
{
    ZEL_TRACE(4, "CZelKrmCommandParams::CZelKrmCommandParams-->d'tor");
}

vxStatus CZelKrmCommandParams::GetClientSet(CkrsetSP& a_spClientSet)
{
    ZEL_TRACE(4, "CZelKrmCommandParams::GetClientSet-->Enter");
    a_spClientSet = m_spClientSet;
    return vxS_OK;
}

vxStatus CZelKrmCommandParams::GetCommandSet(CkrsetSP& a_spCommandSet)
{
    ZEL_TRACE(4, "CZelKrmCommandParams::GetCommandSet-->Enter");
    a_spCommandSet = m_spCommandSet;
    return vxS_OK;
}
