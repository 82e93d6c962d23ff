#include "CZelClientConnectionStateDispatcher.h"

#include "base/Trace.h"
#include "framework/Sessions.h"

/// Keeps a client set alive for the request dispatcher.
class CZelClientInfo final : public vxatlCComObjectRootEx<>
{
public:
    explicit CZelClientInfo(CkrsetSP a_spClientSet) : m_spClientSet(std::move(a_spClientSet))
    {
        ZEL_TRACE(4, "CZelClientInfo::CZelClientInfo-->c'tor");
    }

    ~CZelClientInfo() override { ZEL_TRACE(4, "CZelClientInfo::CZelClientInfo-->d'tor"); }

private:
    CkrsetSP m_spClientSet;
};

namespace vxzelserver
{

vxStatus CZelClientConnectionStateDispatcher::Init(const IKrmAddonSiteSP& a_spSite,
                                                   ISrvRequestDispatcherSP a_spRequestDispatcher)
{
    m_spRequestDispatcher = std::move(a_spRequestDispatcher);

    vxatlCComPtr<IKrmClientStateNotifier> l_spNotifier;
    VX_RETURN_IF_FAILED(vxQueryInterface(*a_spSite, l_spNotifier));
    l_spNotifier->RegisterListener(this, 0);
    return vxS_OK;
}

vxStatus CZelClientConnectionStateDispatcher::OnClientConnected(const CkrsetSP& a_spClientSet)
{
    _addClientToDispatcher(a_spClientSet);
    return vxzelutils::isGsoapSession(a_spClientSet) ? vxS_OK : notifyClientConnected(a_spClientSet);
}

vxStatus CZelClientConnectionStateDispatcher::OnClientDisconnected(const CkrsetSP& a_spClientSet)
{
    _removeClientToDispatcher(a_spClientSet);
    if (vxzelutils::isGsoapSession(a_spClientSet))
        return vxS_OK;

    // One manager's failure must not leave the session's state behind in the others.
    for (auto* const l_pListener : m_vListeners)
        vxGuard("disconnecting a client", [&] { l_pListener->Disconnected(a_spClientSet); });
    return vxS_OK;
}

vxStatus CZelClientConnectionStateDispatcher::notifyClientConnected(const CkrsetSP& a_spClientSet)
{
    for (auto* const l_pListener : m_vListeners)
        l_pListener->Connected(a_spClientSet);
    return vxS_OK;
}

void CZelClientConnectionStateDispatcher::_addClientToDispatcher(const CkrsetSP& a_spClientSet)
{
    constexpr auto kName = "CZelClientConnectionStateDispatcher::_addClientToDispatcher";
    const auto l_spInfo = vxMake<CZelClientInfo>(a_spClientSet);
    m_moSessions[vxzelutils::getClientSetSessionId(a_spClientSet)] = l_spInfo.get();

    if (const vxStatus l_iStatus = m_spRequestDispatcher->AddClient(a_spClientSet, l_spInfo); vxFailed(l_iStatus))
        return ZEL_TRACE(1, "%s -->  Failed Adding client 0x%x [%d]", kName, a_spClientSet.get(), l_iStatus);

    std::uint32_t l_uSession = 0;
    const vxStatus l_iStatus = m_spRequestDispatcher->AddSession(a_spClientSet, l_spInfo, l_uSession);
    if (vxFailed(l_iStatus))
        ZEL_TRACE(1, "%s -->  Failed Adding session 0x%x [%d]", kName, l_uSession, l_iStatus);
}

void CZelClientConnectionStateDispatcher::_removeClientToDispatcher(const CkrsetSP& a_spClientSet)
{
    constexpr auto kName = "CZelClientConnectionStateDispatcher::_removeClientToDispatcher";
    if (const vxStatus l_iStatus = m_spRequestDispatcher->RemoveClient(a_spClientSet); vxFailed(l_iStatus))
        ZEL_TRACE(1, "%s -->  Failed removing client 0x%x [%d]", kName, a_spClientSet.get(), l_iStatus);

    const auto& l_sSessionId = vxzelutils::getClientSetSessionId(a_spClientSet);
    if (m_moSessions.erase(l_sSessionId) == 0)
        ZEL_TRACE(1, "%s -->  Failed removing session [%s]", kName, l_sSessionId);
}

} // namespace vxzelserver
