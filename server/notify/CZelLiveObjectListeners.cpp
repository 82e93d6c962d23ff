#include "CZelLiveObjectListeners.h"

#include "vxzel_internal_utils.h"

void CZelLiveObjectListeners::add(const char* a_szOwner, const vxzel::CZelString& a_sKey,
                                  const IZelLiveObjectListenerSP& a_spListener)
{
    if (!m_moKey2Listener.try_emplace(a_sKey, a_spListener).second)
        throwNamedException(vxzel::EZelExceptionCode::ListenerRegistration,
                            vxFormat("%s::registerListener --> Listener Already registered", a_szOwner));
}

void CZelLiveObjectListeners::remove(const char* a_szOwner, const vxzel::CZelString& a_sKey)
{
    if (m_moKey2Listener.erase(a_sKey) == 0)
        throwNamedException(vxzel::EZelExceptionCode::ListenerRegistration,
                            vxFormat("%s::unregisterListener --> Listener Not registered", a_szOwner));
}
