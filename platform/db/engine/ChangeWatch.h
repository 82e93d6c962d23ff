#pragma once

#include "db/Notifications.h"
#include "db/engine/View.h"

namespace novix::engine
{

/// Finds the net changes of a view by comparing objects with what they were before an operation.
class ChangeWatch
{
public:
    /// Notes how the object reads now, null for absent, unless it is watched already.
    void watch(const std::string& uid, const CObj& object);

    /// Watches the objects whose weak references will read differently once the UID has come or gone.
    void watchHolders(const View& view, const std::string& uid);

    /// Watches all that changes in `view` when `draft` is saved or dropped.
    void watchDraft(const View& view, const Draft& draft);

    /// One audit for each watched object that reads differently in `view`, in the order in which they were watched.
    std::vector<CObjAuditSP> changes(const View& view) const;

private:
    struct Before
    {
        std::string uid;
        std::string table;
        std::string name;
        /// Empty for an object that was absent.
        std::string body;
    };

    TextSet m_uids;
    std::vector<Before> m_objects;
};

} // namespace novix::engine
