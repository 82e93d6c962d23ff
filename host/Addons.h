#pragma once

#include "base/Registry.h"
#include "host/Settings.h"
#include "host/Site.h"

#include <list>

/// The component libraries that the configuration lists, and the add-ons made from them.
class CAddons
{
public:
    /// Throws std::runtime_error when a library does not load or an add-on does not start.
    CAddons(const CSettings& settings, CEventLoop& loop, vxatlCComPtr<CSite> site);
    CAddons(const CAddons&) = delete;
    CAddons& operator=(const CAddons&) = delete;
    ~CAddons() { unload(); }

    /// Hands a command to the add-on of its subject. When that fails, `reply` ends with an error unless it has ended.
    void execute(const CkrsetSP& clientSet, const CkrsetSP& command, const IAppSendReplySP& reply);

    /// Runs the libraries' save callback on the next turn, when the request that saved has published its events.
    void onSaved();

private:
    struct Addon
    {
        std::vector<std::string> subjects;
        ISrvRequestHandlerSP handler;
    };

    void start(const CSettings::Addon& settings);
    ISrvRequestHandler* handlerOf(const std::string& subject) const;
    void unload();

    CEventLoop& m_loop;
    vxatlCComPtr<CSite> m_site;
    std::list<CComponentLibrary> m_libraries;
    std::vector<Addon> m_addons;
    void (*m_saveCallback)() = nullptr;
};
