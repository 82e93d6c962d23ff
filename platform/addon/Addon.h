#pragma once

#include "addon/RequestHandler.h"
#include "base/EventLoop.h"

struct _PlexaSession;

/// What the daemon shows an add-on of itself. It also offers ISessionDisconnection and IKrmClientStateNotifier.
struct IKrmAddonSite : vxIUnknown
{
    static constexpr tag_vxGUID IID = vxGuid("{6B0C5E1D-7A43-4F0B-9C55-2D8E61F4A7B9}");

    virtual vxStatus GetEnvironment(T_env*& environment) = 0;
};

using IKrmAddonSiteSP = vxatlCComPtr<IKrmAddonSite>;

/// A component that the daemon creates at start-up. It receives commands through its ISrvRequestHandler.
struct IKrmAddon : vxIUnknown
{
    static constexpr tag_vxGUID IID = vxGuid("{EA2E3212-6A00-4F74-8903-A58491A4DC4D}");

    virtual vxStatus Init(IKrmAddonSiteSP site) = 0;
};

/// The server's add-on. A library that serves it also exports its save callback under kSaveCallbackSymbol, which the
/// daemon runs after each save of a database: that is when the server sends the events that it has queued.
inline constexpr tag_vxGUID CLSID_CZelServer = vxGuid("{4E32CFF7-2CCE-4205-B8DA-9461900222DC}");

/// `static void CZelServerNotificationManager::OnNOVISaveCB()`, by its exported name.
inline constexpr char kSaveCallbackSymbol[] = "_ZN29CZelServerNotificationManager12OnNOVISaveCBEv";

/// Ends another client's connection. On failure `text` says why.
struct ISessionDisconnection : vxIUnknown
{
    static constexpr tag_vxGUID IID = vxGuid("{2ABE1A51-A967-4E9E-91E6-A7753D6240A4}");

    virtual vxStatus CheckDisconnectPermission(const CkrsetSP& clientSet, unsigned flags, _PlexaSession* session,
                                               std::string& text) = 0;

    /// When it returns, the listeners have heard of the disconnection and the session's locks are free.
    virtual vxStatus DisconnectSession(_PlexaSession* session, const CkrsetSP& clientSet, std::string& text) = 0;
};

using ISessionDisconnectionSP = vxatlCComPtr<ISessionDisconnection>;

struct IKrmClientStateListener : vxIUnknown
{
    virtual vxStatus OnClientConnected(const CkrsetSP& clientSet) = 0;
    virtual vxStatus OnClientDisconnected(const CkrsetSP& clientSet) = 0;
};

struct IKrmClientStateNotifier : vxIUnknown
{
    static constexpr tag_vxGUID IID = vxGuid("{68EED311-9F78-4751-9A06-DFBC7D48332D}");

    /// The daemon holds the listener until it stops.
    virtual vxStatus RegisterListener(vxatlCComPtr<IKrmClientStateListener> listener, unsigned flags) = 0;
};

/// Makes the interfaces of an add-on known to the component registry by name, or forgets them.
void registerAddonInterfaceNames(bool registering);
