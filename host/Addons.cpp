/*
 * Loads the configured component libraries, starts the add-ons from their classes and routes each
 * command to the first add-on that takes its subject. A command reaches its handler as a parameter
 * object along with the reply, and a failure that comes back is turned into a final error reply.
 * Handlers, listeners and scheduled jobs can all run library code, so unloading removes them
 * before the libraries. The same teardown serves the destructor and a constructor that fails
 * halfway.
 */
#include "host/Addons.h"

#include "addon/Addon.h"
#include "base/MemberNames.h"
#include "base/Messages.h"
#include "base/Module.h"
#include "base/ScopeExit.h"
#include "base/Trace.h"
#include "host/RequestDispatcher.h"
#include "host/ServiceTransport.h"

#include <algorithm>

namespace
{

/// The classes that the daemon serves itself.
vxatlCComModule g_ownClasses{vxObjectEntry<CRequestDispatcher>(), vxObjectEntry<CServiceTransport>()};

// Shares ownership of both sets, so they stay valid for as long as a handler keeps this object.
class CCommandParams final : public vxatlCComObjectRootEx<IKrmCommandParams>
{
public:
    CCommandParams(CkrsetSP clientSet, CkrsetSP command)
        : m_clientSet(std::move(clientSet)), m_command(std::move(command))
    {}

    vxStatus GetClientSet(CkrsetSP& clientSet) override
    {
        clientSet = m_clientSet;
        return vxS_OK;
    }

    vxStatus GetCommandSet(CkrsetSP& commandSet) override
    {
        commandSet = m_command;
        return vxS_OK;
    }

private:
    CkrsetSP m_clientSet;
    CkrsetSP m_command;
};

} // namespace

CAddons::CAddons(const CSettings& settings, CEventLoop& loop, vxatlCComPtr<CSite> site)
    : m_loop(loop), m_site(std::move(site))
{
    // The destructor does not run for an object whose constructor throws, so this guard undoes the
    // steps taken so far.
    ScopeExit undo([this] { unload(); });
    g_ownClasses.RegisterClassObjects();
    CServiceTransport::useLoop(&m_loop);
    for (const auto& path : settings.libraries)
    {
        const auto& library = m_libraries.emplace_back(path);
        // The first library that exports the symbol supplies the callback; later ones are not
        // asked.
        if (!m_saveCallback)
            m_saveCallback = library.find<void()>(kSaveCallbackSymbol);
    }
    // Add-ons start only after all libraries are loaded, so the order of the libraries does not
    // decide which classes can be found.
    for (const auto& addon : settings.addons)
        start(addon);
    msg_open_bus();
    undo.dismiss();
}

void CAddons::start(const CSettings::Addon& settings)
{
    const std::string name = "add-on " + vxStringFromGUID2(settings.classId);
    vxatlCComPtr<IKrmAddon> addon;
    ISrvRequestHandlerSP handler;
    if (vxFailed(vxCreateInstance(settings.classId, addon)) || vxFailed(vxQueryInterface(*addon, handler)))
        throw std::runtime_error("no library listed in krm.json serves the " + name);
    // Without the callback the server's queued events would never go out, and nobody would be told.
    if (settings.classId == CLSID_CZelServer && !m_saveCallback)
        throw std::runtime_error("no library listed in krm.json exports the save callback of the " + name +
                                 ", CZelServerNotificationManager::OnNOVISaveCB()");
    if (vxFailed(addon->Init(m_site)))
        throw std::runtime_error("the " + name + " did not start: mend what the lines above name");
    // Only an add-on that has started is listed, so commands never reach one whose Init failed.
    m_addons.push_back({settings.subjects, std::move(handler)});
}

// The first match in the order of the configuration wins. An empty list of subjects takes every
// command, so add-ons listed after such an entry get none. Null means that nobody takes the
// subject.
ISrvRequestHandler* CAddons::handlerOf(const std::string& subject) const
{
    for (const auto& [subjects, handler] : m_addons)
        if (subjects.empty() || std::find(subjects.begin(), subjects.end(), subject) != subjects.end())
            return handler.get();
    return nullptr;
}

void CAddons::execute(const CkrsetSP& clientSet, const CkrsetSP& command, const IAppSendReplySP& reply)
{
    const std::string& subject = krobj_gettext(*command, g_szNOVI_CMD_SUBJECT);
    // Starting from this status gives a subject without a handler the same answer as one that its
    // handler does not know.
    vxStatus status = KRM_E_UNKNOWN_COMMAND;
    if (auto* const handler = handlerOf(subject))
    {
        const IKrmApplicationSP application = static_cast<IKrmAddonSite*>(m_site.get());
        status = handler->SetExecuteParams(application, vxMake<CCommandParams>(clientSet, command), reply);
        // If Execute does not return normally, status still holds the success of SetExecuteParams,
        // so the guard's failure has to replace it.
        if (!vxFailed(status) && vxFailed(vxGuard(subject.c_str(), [&] { status = handler->Execute(); })))
            status = vxE_FAIL;
        // This follows even a failed SetExecuteParams, so each handler that was given parameters
        // is also told that the request is over.
        handler->SetRequestDoneParams();
    }

    if (status == KRM_E_UNKNOWN_COMMAND)
        reply->SendReply(vxE_FAIL, nullptr, true, vxFormat("unknown subject \"%s\"", subject));
    else if (vxFailed(status))
        reply->SendReply(vxE_FAIL, nullptr, true, vxFormat("the add-on failed without answering (status %u)", status));
}

void CAddons::onSaved()
{
    // The callback is missing when no library exports it, which start permits as long as
    // CZelServer is not among the add-ons.
    if (m_saveCallback)
        m_loop.schedule(0, m_saveCallback);
}

void CAddons::unload()
{
    // Nothing that runs a library's code may outlive the library.
    m_loop.discardJobs();
    CServiceTransport::useLoop(nullptr);
    msg_close_bus();
    m_site->releaseListeners();
    m_addons.clear();
    // All libraries are unregistered before the first is unloaded, and they are then unloaded in
    // reverse order of loading.
    for (auto& library : m_libraries)
        library.unregister();
    while (!m_libraries.empty())
        m_libraries.pop_back();
    g_ownClasses.UnregisterServer();
}
