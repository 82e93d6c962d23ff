#include "CZelLiveObjectListeners.h"

#include "vxzel_internal_utils.h"

void CZelLiveObjectListeners::add(const char* a_szOwner, const vxzel::CZelString& a_sKey,
                                  const IZelLiveObjectListenerSP& a_spListener)
{
    if (has(a_sKey))
        throwNamedException(vxzel::EZelExceptionCode::ListenerRegistration,
                            vxFormat("%s::registerListener --> Listener Already registered", a_szOwner));
    m_vEntries.emplace(_find(a_sKey), a_sKey, a_spListener);
}

void CZelLiveObjectListeners::remove(const char* a_szOwner, const vxzel::CZelString& a_sKey)
{
    if (!has(a_sKey))
        throwNamedException(vxzel::EZelExceptionCode::ListenerRegistration,
                            vxFormat("%s::unregisterListener --> Listener Not registered", a_szOwner));
    m_vEntries.erase(_find(a_sKey));
}
