#pragma once

#include "CZelDBNotificationManager.h"

#include <algorithm>

/// One manager's holdings as text, in which a session is known only by what it holds.
inline std::string describe(bool isPrivate, bool isEmpty, const CZelDBNotificationManager::CHoldings& holdings)
{
    const auto line = [](const std::string& head, const auto& ids) {
        std::string text = head + ":";
        for (const auto& id : ids)
            text += " " + id;
        return text + "\n";
    };
    std::vector<std::string> sessions;
    for (const auto& held : holdings.m_moSessions)
        sessions.push_back(line("session", held.second));
    std::ranges::sort(sessions);

    std::string text = std::string(isPrivate ? "private" : "public") + (isEmpty ? " empty" : "") + "\n";
    for (const auto& session : sessions)
        text += session;
    for (const auto& [uid, holders] : holdings.m_moUids)
        text += line("uid " + uid, holders);
    for (const auto& [table, queries] : holdings.m_moTables)
        text += line("table " + table, queries);
    return text;
}

/// The managers' texts in order, so that the order in which they were made does not matter.
inline std::string describe(std::vector<std::string> managers)
{
    std::ranges::sort(managers);
    std::string text;
    for (const auto& manager : managers)
        text += manager + "\n";
    return text;
}
