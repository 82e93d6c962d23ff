/*
 * Applies changes to rulebases kept as nodes in one map, so that a change inside a shared section
 * also reaches the mirrors of its nodes. New nodes pass through place, which repeats itself for
 * the section's instances; moves pass through reorder, repeated for the moved node's followers.
 * Both take the order key from the neighbours before they touch the child list. Removal erases a
 * subtree, then goes on until no orphan is left.
 */
#include "TreeModel.h"

#include "CZelUtils.h"

#include <algorithm>
#include <set>

using Id = TreeModel::Id;

namespace
{

void insertAt(std::vector<Id>& children, size_t index, Id node)
{
    if (index > children.size())
        throw TreeModel::Refused();
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(index), node);
}

} // namespace

// An empty parent gives "6", and so does an index past the end, where the insertAt that follows
// throws. With children keyed a and b, index 0 asks for the middle of "" and a, index 2 for that
// of b and "".
std::string TreeModel::keyAt(Id parent, size_t index) const
{
    const auto& children = nodes.at(parent).children;
    if (children.empty() || index > children.size())
        return "6";
    const auto keyOf = [&](size_t at) { return at < children.size() ? nodes.at(children[at]).key : ""; };
    return vxzelserver::CZelUtils::getMiddleKey(index > 0 ? keyOf(index - 1) : "", keyOf(index));
}

std::vector<Id> TreeModel::select(const std::function<bool(const Node&)>& wanted) const
{
    std::vector<Id> found;
    for (const auto& [id, node] : nodes)
        if (wanted(node))
            found.push_back(id);
    return found;
}

std::vector<Id> TreeModel::instancesOf(Id section) const
{
    return select([&](const Node& node) { return node.isSection && node.source == section; });
}

// Recursion adds the mirrors of mirrors. A mirror that was moved out of its instance no longer
// follows, and neither do those made from it.
std::vector<Id> TreeModel::followersOf(Id node) const
{
    std::vector<Id> found;
    for (const Id mirror :
         select([&](const Node& other) { return other.source == node && other.parent == other.instance; }))
    {
        found.push_back(mirror);
        std::ranges::copy(followersOf(mirror), std::back_inserter(found));
    }
    return found;
}

bool TreeModel::contains(Id outerSection, Id innerSection) const
{
    return outerSection == innerSection || std::ranges::any_of(instancesOf(innerSection), [&](Id instance) {
               return contains(outerSection, nodes.at(instance).root);
           });
}

size_t TreeModel::ruleCount(Id section) const
{
    const Id original = nodes.at(section).entity;
    return select([&](const Node& node) { return node.parent == original && !node.isSection && !node.source; }).size();
}

bool TreeModel::isAmbiguous() const
{
    std::set<std::pair<Id, Id>> seen;
    // The predicate keeps state: a pair that cannot enter the set was seen before. This relies on
    // select visiting each node once.
    return !select([&](const Node& node) {
                return nodes.at(node.root).isShared && !seen.emplace(node.root, node.entity).second;
            }).empty();
}

Id TreeModel::create(bool isShared)
{
    const Id id = ++m_lastId;
    nodes[id] = {.root = id, .entity = id, .isSection = true, .isShared = isShared, .key = "0"};
    return id;
}

Id TreeModel::place(Id parent, size_t index, Node node)
{
    const Id id = ++m_lastId;
    node.parent = parent;
    node.root = nodes[parent].root;
    node.entity = node.source ? nodes[node.source].entity : id;
    // A mirror goes to the end of an instance that has fewer children than the index; its followers take the index.
    const size_t at = node.instance ? std::min(index, nodes[parent].children.size()) : index;
    node.key = keyAt(parent, at);
    insertAt(nodes[parent].children, at, id);
    nodes[id] = node;
    // The index is passed on unclamped, and the mirror goes directly below the instance however
    // deep its source lies. If the user is itself shared, the call goes on to its instances.
    for (const Id instance : instancesOf(node.root))
        place(instance, index, {.enabled = nodes[instance].enabled, .source = id, .instance = instance});
    return id;
}

void TreeModel::add(Id parent, size_t index, bool isSection)
{
    place(parent, index, {.isSection = isSection});
}

void TreeModel::clone(Id root)
{
    cloneChildren(root, create(nodes[root].isShared));
}

void TreeModel::cloneChildren(Id from, Id to)
{
    for (const Id child : nodes[from].children)
    {
        const Node copy{.isSection = nodes[child].isSection, .enabled = nodes[child].enabled};
        const Id placed = place(to, nodes[to].children.size(), copy);
        // place made up a key for an append; the copy must carry that of its source.
        nodes[placed].key = nodes[child].key;
        cloneChildren(child, placed);
    }
}

void TreeModel::attach(Id section, Id user, size_t index)
{
    // Attaching a section to itself, or to one that it already uses, would make the mirroring in
    // place endless.
    if (contains(section, user))
        throw Refused();
    auto content = select([&](const Node& node) { return node.root == section && node.parent; });
    // Nested nodes are flattened into one list by key. Equal keys are settled by uid, so the uids
    // must be known by then.
    std::ranges::sort(content, {}, [&](Id id) { return std::pair(nodes[id].key, nodes[id].uid); });

    const Id instance = place(user, index, {.isSection = true, .source = section});
    for (size_t i = 0; i < content.size(); ++i)
        place(instance, i, {.enabled = nodes[content[i]].enabled, .source = content[i], .instance = instance});
}

void TreeModel::reorder(Id node, Id parent, size_t index)
{
    nodes[node].key = keyAt(parent, index);
    auto& oldSiblings = nodes[nodes[node].parent].children;
    // The 0 holds the old place so that the index still counts it. Moving a to index 2 in [a, b,
    // c] gives [0, b, c], then [0, b, a, c], then [b, a, c], which fits the key taken between b
    // and c.
    std::ranges::replace(oldSiblings, node, 0);
    insertAt(nodes[parent].children, index, node);
    std::erase(oldSiblings, 0);
    nodes[node].parent = parent;
}

void TreeModel::move(Id node, Id parent, size_t index)
{
    for (Id above = parent; above; above = nodes[above].parent)
        if (above == node)
            throw Refused();
    // A mirror in a shared rulebase must stay in its instance. Elsewhere it may leave, and then
    // stops following its source.
    if (nodes[node].instance && nodes[node].instance != parent && nodes[nodes[node].root].isShared)
        throw Refused();

    reorder(node, parent, index);
    for (const Id follower : followersOf(node))
        reorder(follower, nodes[follower].parent, index);
}

void TreeModel::moveRule(Id rule, Id root, size_t index)
{
    // The move is a new rule plus a removal, so an entity with mirrors is refused. Adding first
    // lets the index count the old rule.
    if (select([&](const Node& node) { return node.entity == nodes[rule].entity; }).size() > 1)
        throw Refused();
    add(root, index, false);
    remove(rule);
}

void TreeModel::setEnabled(Id node, bool enabled)
{
    const Id entity = nodes[node].entity;
    const auto reached = nodes[nodes[node].root].isShared
                             ? select([&](const Node& other) { return other.entity == entity; })
                             : std::vector<Id>{node};
    for (const Id other : reached)
        nodes[other].enabled = enabled;
}

void TreeModel::erase(Id node)
{
    while (!nodes[node].children.empty())
        erase(nodes[node].children.back());
    if (nodes[node].parent)
        std::erase(nodes[nodes[node].parent].children, node);
    nodes.erase(node);
}

void TreeModel::remove(Id node)
{
    erase(node);
    // Only the first orphan is removed before looking again, as its removal may take others in the
    // list with it.
    const auto orphans = select([&](const Node& other) {
        return !nodes.contains(other.entity) ||
               (other.source && other.parent == other.instance && !nodes.contains(other.source));
    });
    if (!orphans.empty())
        remove(orphans.front());
}
