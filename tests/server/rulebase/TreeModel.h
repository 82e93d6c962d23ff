#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

/// Rulebases as plain trees. Unlike the server, it remembers of each mirror what it mirrors, and stores no counts.
/// A rulebase is known by its root. A change that cannot be made throws Refused and leaves the model unusable.
struct TreeModel
{
    /// 0 is none.
    using Id = int;

    struct Refused
    {
    };

    struct Node
    {
        Id root = 0;
        Id parent = 0;
        /// The node that first placed the entity.
        Id entity = 0;
        bool isSection = false;
        bool enabled = true;
        /// Of a root.
        bool isShared = false;
        /// Of a mirror, the node that it mirrors; of an instance, the root of its shared section.
        Id source = 0;
        /// Of a mirror, the instance that it was made for.
        Id instance = 0;
        std::vector<Id> children;

        /// Learnt from the daemon.
        std::string uid;
        /// The order key that the daemon must have given it.
        std::string key;
    };

    Id create(bool isShared);
    void clone(Id root);
    void add(Id parent, size_t index, bool isSection);
    void move(Id node, Id parent, size_t index);
    void moveRule(Id rule, Id root, size_t index);
    void setEnabled(Id node, bool enabled);
    void remove(Id node);
    void attach(Id section, Id user, size_t index);

    std::vector<Id> select(const std::function<bool(const Node&)>& wanted) const;
    std::vector<Id> instancesOf(Id section) const;
    size_t ruleCount(Id section) const;
    /// Whether a shared section holds an entity twice. Its users cannot tell which of the two a change is meant for.
    bool isAmbiguous() const;

    std::map<Id, Node> nodes;

private:
    /// That of a new child at the index, among the children as they are.
    std::string keyAt(Id parent, size_t index) const;
    Id place(Id parent, size_t index, Node node);
    void cloneChildren(Id from, Id to);
    void reorder(Id node, Id parent, size_t index);
    void erase(Id node);
    std::vector<Id> followersOf(Id node) const;
    bool contains(Id outerSection, Id innerSection) const;

    Id m_lastId = 0;
};
