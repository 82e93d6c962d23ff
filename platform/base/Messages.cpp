#include "base/Messages.h"

#include "base/Status.h"

#include <map>
#include <string>

namespace
{

struct Registration
{
    std::string name;
    std::string sender;
    std::function<void()> callback;
};

bool g_open = false;
T_msg_handle g_lastHandle = 0;
std::map<T_msg_handle, Registration> g_registrations;

} // namespace

T_msg_handle msg_register(std::string_view name, std::string_view sender, std::function<void()> callback)
{
    if (!g_open)
        return 0;
    g_registrations[++g_lastHandle] = {std::string(name), std::string(sender), std::move(callback)};
    return g_lastHandle;
}

void msg_deregister(T_msg_handle handle)
{
    g_registrations.erase(handle);
}

void msg_post(std::string_view name, std::string_view sender)
{
    // A callback may end registrations, its own among them.
    const auto registrations = g_registrations;
    for (const auto& [handle, registration] : registrations)
        if (registration.name == name && registration.sender == sender && g_registrations.contains(handle))
            vxGuard(registration.name.c_str(), registration.callback);
}

void msg_open_bus()
{
    g_open = true;
}

void msg_close_bus()
{
    g_open = false;
    g_registrations.clear();
}
