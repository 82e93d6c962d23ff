#include "Editor.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace
{

class RulebaseEvents : public RulebaseTest
{
protected:
    void SetUp() override
    {
        RulebaseTest::SetUp();
        watcher.emplace(daemon, "read");
        watcher->must("open_event_channel");
    }

    /// Saves what there is so far, and watches the rulebase under a short name.
    void watch(const Rulebase& rulebase, const std::string& name)
    {
        editor->save();
        names[watcher->read(rulebase.uid, true).liveId] = name;
    }

    std::vector<Json> takeEvents()
    {
        std::vector<Json> events;
        for (const auto& reply : watcher->takeNotifications())
            events.push_back(reply["object"]);
        return events;
    }

    /// Each as "name event", with a "!" when it was sent at once.
    Texts takeSummary()
    {
        Texts lines;
        for (const auto& event : takeEvents())
            lines.push_back(names[event["subscription_id"].text()] + " " + event["event"].text() +
                            (event["allow_self_notification"] == "true" ? "!" : ""));
        return lines;
    }

    std::optional<Editor> watcher;
    std::map<std::string, std::string> names;
};

} // namespace

TEST_F(RulebaseEvents, CarryTheirMembersAndWaitForTheSave)
{
    const Rulebase policy = editor->createPolicy();
    const Placed section = editor->addSection(policy.root, 0, "s");
    watch(policy, "P");

    const Placed rule = editor->addRule(policy.root, 1, "a");
    const Json moved = editor->tryMove(rule.uid(), section.uid(), 0)["object"]["new_eli_object"];
    editor->deleteChild(section.uid());
    EXPECT_THAT(takeEvents(), IsEmpty());

    editor->save();
    const Json events = Json::list(takeEvents());
    ASSERT_THAT(events.texts("event"), ElementsAre("entity_added", "entity_updated", "entity_moved", "entity_deleted"));
    EXPECT_THAT(events.texts("topic"), testing::Each("rulebase_topic"));

    const Json common = Json::object({{"rulebase_id", policy.uid}});
    EXPECT_EQ(events.at(0)["params"], common.with("parent_eli_id", policy.root)
                                          .with("data", rule.data.with("entity_name", {}))
                                          .with("eli", rule.eli));
    EXPECT_EQ(events.at(1)["params"], common.with("eli_id", rule.uid()).with("data", editor->get(rule.entity())));
    EXPECT_EQ(events.at(2)["params"],
              common.with("moved_eli", moved).with("destination_eli_id", section.uid()).with("position", 0));
    EXPECT_EQ(events.at(3)["params"],
              common.with("deleted_eli_id", section.uid()).with("eli_uid_deleted", Texts{rule.uid(), section.uid()}));
}

TEST_F(RulebaseEvents, OfMirroredChangesGoOutAtOnceAndAgainAfterTheSave)
{
    const Rulebase section = editor->createShared("S"), policy = editor->createPolicy();
    const Placed rule = editor->addRule(section.root, 0, "a");
    editor->save();
    names[watcher->shared("get", section.uid, "true")["live_id"].text()] = "S";
    watch(policy, "P");

    editor->attach(section, policy);
    EXPECT_THAT(takeSummary(), ElementsAre("P entity_added!", "P entity_added!"));
    editor->tryAdd(section.root, "rule", 1);
    editor->move(rule.uid(), section.root, 2);
    editor->deleteChild(rule.uid());
    EXPECT_THAT(takeSummary(), ElementsAre("P entity_added!", "P entity_moved!", "P entity_deleted!"));
    editor->save();
    EXPECT_THAT(takeSummary(), ElementsAre("P entity_added", "P entity_added", "P entity_added", "S entity_added",
                                           "P entity_moved", "S entity_moved", "P entity_deleted", "S entity_deleted"));

    const auto both = testing::UnorderedElementsAre("S entity_updated!", "P entity_updated!");
    editor->shared("setSharedSectionName", section.uid, "Common");
    EXPECT_THAT(takeSummary(), both);
    editor->shared("setEnabled", section.root, "false");
    EXPECT_THAT(takeSummary(), both);
    editor->update(section.placements[0].data);
    EXPECT_THAT(takeSummary(), both);
    editor->shared("delete", section.uid);
    EXPECT_THAT(takeSummary(), ElementsAre("P entity_deleted!"));
}

TEST_F(RulebaseEvents, OfEnablingInASharedSectionReachEveryPlacementUpstreamToo)
{
    const Rulebase inner = editor->createShared("S"), outer = editor->createShared("T"),
                   policy = editor->createPolicy();
    editor->addRule(inner.root, 0, "a");
    editor->attach(inner, outer);
    editor->attach(outer, policy);
    watch(inner, "S");
    watch(outer, "T");
    watch(policy, "P");

    editor->shared("setEnabled", editor->read(outer.uid)["a"].uid(), "false");
    EXPECT_THAT(takeSummary(),
                testing::UnorderedElementsAre("S entity_updated!", "T entity_updated!", "P entity_updated!"));
    EXPECT_EQ(editor->outline(inner), "1[!a]");
    EXPECT_EQ(editor->outline(outer), "0[S 1[!a]]");
    EXPECT_EQ(editor->read(policy.uid)["a"].eli["enabled"], "false");
}

TEST_F(RulebaseEvents, ShowEachPlacementsOwnEnabledValue)
{
    const Rulebase policy = editor->createPolicy();
    const Placed rule = editor->addRule(policy.root, 0, "a");
    watch(policy, "P");

    editor->shared("setEnabled", rule.uid(), "false");
    editor->update(rule.data);
    editor->save();
    const auto events = takeEvents();
    EXPECT_EQ(events.size(), 3U);
    for (const auto& event : events)
        EXPECT_EQ(event["params"]["data"]["enabled"], "false");
}

TEST_F(RulebaseEvents, AreNotSentForACommandThatFails)
{
    const Rulebase section = editor->createShared("S"), policy = editor->createPolicy();
    watch(policy, "P");

    EXPECT_FALSE(editor->tryShared("attach", section.uid, 0, Texts{policy.uid, policy.root}).ok());
    editor->tryAdd(policy.root, "rule", 0);
    editor->save();
    EXPECT_THAT(takeSummary(), ElementsAre("P entity_added"));
}

TEST_F(RulebaseEvents, OfAnExclusiveConnectionNeedNoSave)
{
    const Rulebase policy = editor->createPolicy();
    watch(policy, "P");
    Editor(daemon, "exclusive").tryAdd(policy.root, "rule", 0);
    EXPECT_THAT(takeSummary(), ElementsAre("P entity_added"));
}

TEST_F(RulebaseEvents, NeedAChannelAndWithoutOneNothingIsCreated)
{
    EXPECT_THAT(editor->call("create_rulebase", Json::object({{"param_2", "policy"}, {"live_object", "true"}})),
                IsRefusal("Unregistered client"));
    EXPECT_EQ(editor->query("SELECT name FROM rulebases").size(), 0U);

    editor->must("open_event_channel");
    EXPECT_NE(editor->shared("create", "shared_policy", "true")["live_id"], "");
}
