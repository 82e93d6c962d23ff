/*
 * Keeps listeners in a vector under unique keys, where _find gives the place of a key and _isAt
 * tells whether the key is really there.
 */
#include "CZelLiveObjectListeners.h"

#include "vxzel_internal_utils.h"

void CZelLiveObjectListeners::add(const char* a_szOwner, const vxzel::CZelString& a_sKey,
                                  const IZelLiveObjectListenerSP& a_spListener)
{
    const auto l_itPlace = _find(a_sKey);
    if (_isAt(l_itPlace, a_sKey))
        throwNamedException(vxzel::EZelExceptionCode::ListenerRegistration,
                            vxFormat("%s::registerListener --> Listener Already registered", a_szOwner));
    // Inserting at the place that _find returned keeps the entries in the order that later
    // searches rely on.
    m_vEntries.emplace(l_itPlace, a_sKey, a_spListener);
}

void CZelLiveObjectListeners::remove(const char* a_szOwner, const vxzel::CZelString& a_sKey)
{
    const auto l_itEntry = _find(a_sKey);
    // Removing an unknown key throws, so callers that are unsure must ask first.
    if (!_isAt(l_itEntry, a_sKey))
        throwNamedException(vxzel::EZelExceptionCode::ListenerRegistration,
                            vxFormat("%s::unregisterListener --> Listener Not registered", a_szOwner));
    m_vEntries.erase(l_itEntry);
}
