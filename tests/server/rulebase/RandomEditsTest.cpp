#include "Editor.h"
#include "TreeModel.h"

#include <random>

namespace
{

using Id = TreeModel::Id;
using Node = TreeModel::Node;

#ifdef __SANITIZE_ADDRESS__
constexpr int kSteps = 70;
#else
constexpr int kSteps = 150;
#endif

class RandomEdits : public RulebaseTest, public testing::WithParamInterface<unsigned>
{
protected:
    void step();
    /// Compares every rulebase with the model, and tells the model the UIDs and keys of what is new.
    void verify();

    TreeModel model;

private:
    struct NothingToPick
    {
    };

    void createOrClone();
    void addOrCopy();
    void move();
    void moveRule();
    void setEnabled();
    void deleteChild();
    void deleteRulebase();
    void attach();
    void detach();

    /// The daemon must refuse exactly what the model refuses.
    void apply(const std::function<void(TreeModel&)>& change, const std::function<Reply()>& command);
    void verifyNode(const Rulebase& read, const Placed& placed, Id id);

    size_t below(size_t bound) { return m_random() % bound; }
    size_t indexIn(Id section) { return below(model.nodes[section].children.size() + 1); }
    std::string uid(Id id) { return model.nodes[id].uid; }

    Id pick(const std::function<bool(const Node&)>& wanted)
    {
        const auto found = model.select(wanted);
        return found.empty() ? throw NothingToPick() : found[below(found.size())];
    }

    static bool isRoot(const Node& node) { return !node.parent; }
    static bool isChild(const Node& node) { return node.parent; }

    std::mt19937 m_random{GetParam()};
    std::map<Id, std::string> m_rulebases;
    std::map<Id, Json> m_entities;
};

void RandomEdits::apply(const std::function<void(TreeModel&)>& change, const std::function<Reply()>& command)
{
    TreeModel changed = model;
    try
    {
        change(changed);
    }
    catch (const TreeModel::Refused&)
    {
        ASSERT_THAT(command(), IsRefusal("Rulebase refusal"));
        return;
    }
    if (changed.isAmbiguous())
        return;

    const Reply reply = command();
    ASSERT_TRUE(reply.ok()) << reply;
    model = std::move(changed);
    if (const Json created = reply["object"]["rulebase_obj"]; created.exists())
        m_rulebases[model.select(isRoot).back()] = created["@uid"].text();
}

void RandomEdits::createOrClone()
{
    const auto roots = model.select(isRoot);
    const Id source = roots.size() > 3 && below(2) ? pick(isRoot) : 0;
    const bool isShared = below(3) != 0;
    const Json body = source ? Json::object({{"param_2", m_rulebases[source]}, {"is_clone", "true"}})
                             : Json::object({{"param_2", isShared ? "shared_policy" : "policy"}});
    apply([&](TreeModel& next) { source ? next.clone(source) : void(next.create(isShared)); },
          [&] { return editor->call("create_rulebase", body); });
}

void RandomEdits::addOrCopy()
{
    const Id parent = pick([](const Node& node) { return node.isSection; });
    const size_t index = indexIn(parent);
    const bool isSection = below(4) == 0;
    const Id source = below(4) ? 0 : pick([&](const Node& node) { return node.isSection == isSection; });
    const Json copied = source ? m_entities[model.nodes[source].entity] : Json();
    const std::string entity = source ? copied["@uid"].text() : "";
    // A rule placement of a section's entity mirrors a section.
    const bool fits = !source || copied["@class"] == (isSection ? "section" : "rule");
    apply([&](TreeModel& next) { fits ? next.add(parent, index, isSection) : throw TreeModel::Refused(); },
          [&] { return editor->tryAdd(uid(parent), isSection ? "section" : "rule", index, entity); });
}

void RandomEdits::move()
{
    const Id id = pick(isChild);
    const Node moved = model.nodes[id];
    const Id parent = pick([&](const Node& node) { return node.isSection && node.root == moved.root; });
    // An instance could take a stray mirror for one of its own.
    if (moved.instance && model.nodes[parent].source && moved.parent != parent)
        return;

    const size_t index = indexIn(parent);
    apply([&](TreeModel& next) { next.move(id, parent, index); },
          [&] { return editor->tryMove(uid(id), uid(parent), index); });
}

void RandomEdits::moveRule()
{
    const Id rule =
        pick([&](const Node& node) { return !node.isSection && m_entities[node.entity]["@class"] == "rule"; });
    const Id root = pick(isRoot);
    const size_t index = indexIn(root);
    const Json entities = Json::list({m_entities[model.nodes[rule].entity]["@uid"]});
    apply([&](TreeModel& next) { next.moveRule(rule, root, index); },
          [&] { return editor->tryShared("MoveRulesToAnotherRulebase", m_rulebases[root], index, entities); });
}

void RandomEdits::setEnabled()
{
    const Id id = pick([](const Node&) { return true; });
    const bool enabled = !model.nodes[id].enabled;
    apply([&](TreeModel& next) { next.setEnabled(id, enabled); },
          [&] { return editor->tryShared("setEnabled", uid(id), enabled ? "true" : "false"); });
}

void RandomEdits::deleteChild()
{
    const Id id = pick(isChild);
    apply([&](TreeModel& next) { next.remove(id); },
          [&] {
              return editor->call("delete_child", Json::object({{"eli_uid", uid(id)}}));
          });
}

void RandomEdits::deleteRulebase()
{
    const Id root = pick(isRoot);
    const bool asSection = model.nodes[root].isShared && below(2);
    const std::string rulebase = m_rulebases[root];
    apply([&](TreeModel& next) { next.remove(root); },
          [&] { return asSection ? editor->tryShared("delete", rulebase) : editor->tryDeleteRulebase(rulebase); });
}

void RandomEdits::attach()
{
    const Id section = pick([](const Node& node) { return node.isShared; });
    const Id user = pick(isRoot);
    const size_t index = indexIn(user);
    apply([&](TreeModel& next) { next.attach(section, user, index); },
          [&] { return editor->tryShared("attach", m_rulebases[section], index, Texts{m_rulebases[user]}); });
}

void RandomEdits::detach()
{
    const Id id = pick([](const Node& node) { return node.isSection && node.source; });
    const Node instance = model.nodes[id];
    const auto twins = model.select([&](const Node& node) {
        return node.isSection && node.source == instance.source && node.root == instance.root;
    });
    const Texts users{m_rulebases[instance.root]};
    apply([&](TreeModel& next) { twins.size() > 1 ? throw TreeModel::Refused() : next.remove(id); },
          [&] { return editor->tryShared("detach", m_rulebases[instance.source], {}, users); });
}

void RandomEdits::step()
try
{
    const size_t rulebases = model.select(isRoot).size();
    const size_t dice = below(100);
    if (rulebases < 5)
        createOrClone();
    else if (dice < 3)
        deleteRulebase();
    else if (dice < 15 || model.nodes.size() > 70)
        deleteChild();
    else if (dice < 45)
        addOrCopy();
    else if (dice < 67)
        move();
    else if (dice < 73)
        moveRule();
    else if (dice < 80)
        setEnabled();
    else if (dice < 95)
        attach();
    else
        detach();
}
catch (const NothingToPick&)
{}

void RandomEdits::verify()
{
    for (const Id root : model.select(isRoot))
    {
        const Rulebase read = editor->read(m_rulebases[root]);
        ASSERT_EQ(read.placements.size(), model.select([&](const Node& node) { return node.root == root; }).size());
        verifyNode(read, read.children("").at(0), root);
    }
}

void RandomEdits::verifyNode(const Rulebase& read, const Placed& placed, Id id)
{
    Node& node = model.nodes[id];
    if (node.uid.empty())
        node.uid = placed.uid();
    m_entities.try_emplace(node.entity, placed.data);

    ASSERT_EQ(placed.uid(), node.uid);
    ASSERT_EQ(placed.eli["position"].text(), node.key);
    ASSERT_EQ(placed.entity(), m_entities[node.entity]["@uid"].text());
    ASSERT_EQ(placed.eli["entity_type"].text(), node.isSection ? "section" : "rule");
    ASSERT_EQ(placed.data["enabled"].text(), node.enabled ? "true" : "false");
    if (!node.isSection)
        return;

    ASSERT_EQ(placed.data["num_rules_this_section"].text(), std::to_string(model.ruleCount(id)));
    const auto children = read.children(node.uid);
    ASSERT_EQ(children.size(), node.children.size());
    for (size_t i = 0; i < children.size(); ++i)
        verifyNode(read, children[i], node.children[i]);
}

} // namespace

TEST_P(RandomEdits, AgreeWithATreeModelAndSurviveARestart)
{
    for (int i = 0; i < kSteps; ++i)
    {
        step();
        verify();
        ASSERT_FALSE(HasFailure()) << "at step " << i;
        if (i % 40 == 0)
            editor->save();
    }

    editor->save();
    daemon.restart();
    editor.emplace(daemon);
    verify();
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomEdits, testing::Range(1U, 4U));
