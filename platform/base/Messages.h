#pragma once

#include <functional>
#include <string_view>

// Named messages from the daemon to its add-ons.

inline constexpr char g_szHA_MANAGEMENT_FULL_SYNC[] = "HA_MANAGEMENT_FULL_SYNC";
inline constexpr char g_szKRM_SENDER[] = "krm";

/// Identifies a registration; 0 is none.
using T_msg_handle = unsigned;

/// Calls `callback` for every message of that name and sender. Answers 0 while the bus is closed.
T_msg_handle msg_register(std::string_view name, std::string_view sender, std::function<void()> callback);

/// May be called from the registration's own callback.
void msg_deregister(T_msg_handle handle);

void msg_post(std::string_view name, std::string_view sender);

/// The daemon opens the bus when it is ready to deliver messages. Closing it ends every registration.
void msg_open_bus();
void msg_close_bus();
