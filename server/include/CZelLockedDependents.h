#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

class CZelVirtualObjectInfo;

/// The dependents that each session's locks of objects took. A lock covers the dependents that the object's handler
/// names when it is taken; an update that keeps the lock may give the object others, and the unlock must release
/// these as well. The database forgets a session's locks when it saves, rolls back or ends, and so must this.
class CZelLockedDependents
{
public:
    /// The session has locked the object and every dependent that `a_oInfo` names.
    void add(const std::string& a_sSession, const CZelVirtualObjectInfo& a_oInfo);

    /// Forgets what the session's locks of the object took, and answers the dependents that `a_oInfo` no longer
    /// names.
    std::vector<std::string> take(const std::string& a_sSession, const CZelVirtualObjectInfo& a_oInfo);

    /// The session no longer holds any lock in the database.
    void forget(const std::string& a_sSession, const std::string& a_sDbName);
    /// The session has ended.
    void forget(const std::string& a_sSession);

private:
    /// Session, database and the object's main UID.
    using CKey = std::tuple<std::string, std::string, std::string>;

    std::map<CKey, std::vector<std::string>> m_moDependents;
};
