#pragma once

#include "IZelClientConnectionStateListener.h"
#include "addon/Addon.h"
#include "addon/RequestDispatcher.h"

#include <map>

class CZelClientInfo;

namespace vxzelserver
{

/// The server's one listener of the daemon's connection events. It records each client with the request dispatcher and
/// passes the event on to the server's managers.
class CZelClientConnectionStateDispatcher final : public vxatlCComObjectRootEx<IKrmClientStateListener>
{
public:
    /// Listeners are called in the order in which they were added. They are not held: the factory keeps them alive.
    void addListener(IZelClientConnectionStateListener* a_pListener) { m_vListeners.push_back(a_pListener); }

    size_t getListenerCount() const { return m_vListeners.size(); }

    /// Forgets all but the first `a_uCount` listeners, before the others are freed.
    void keepListeners(size_t a_uCount) { m_vListeners.resize(a_uCount); }

    vxStatus Init(const IKrmAddonSiteSP& a_spSite, ISrvRequestDispatcherSP a_spRequestDispatcher);

    vxStatus OnClientConnected(const CkrsetSP& a_spClientSet) override;
    vxStatus OnClientDisconnected(const CkrsetSP& a_spClientSet) override;

    /// Tells the listeners of a client, whatever its kind, without recording it.
    vxStatus notifyClientConnected(const CkrsetSP& a_spClientSet);

private:
    void _addClientToDispatcher(const CkrsetSP& a_spClientSet);
    void _removeClientToDispatcher(const CkrsetSP& a_spClientSet);

    std::vector<IZelClientConnectionStateListener*> m_vListeners;
    ISrvRequestDispatcherSP m_spRequestDispatcher;
    /// The request dispatcher holds the client infos.
    std::map<std::string, CZelClientInfo*> m_moSessions;
};

using CZelClientConnectionStateDispatcherSP = vxatlCComPtr<CZelClientConnectionStateDispatcher>;

} // namespace vxzelserver
