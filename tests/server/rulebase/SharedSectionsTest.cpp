#include "Editor.h"

using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace
{

/// The shared section "S" with the rules a and b, attached to a policy after its own rule p.
class SharedSections : public RulebaseTest
{
protected:
    void SetUp() override
    {
        RulebaseTest::SetUp();
        section = editor->createShared("S");
        policy = editor->createPolicy();
        a = editor->addRule(section->root, 0, "a");
        b = editor->addRule(section->root, 1, "b");
        p = editor->addRule(policy->root, 0, "p");
        editor->attach(*section, *policy, 1);
    }

    std::string placementOf(const std::string& name, const Rulebase& rulebase)
    {
        return editor->read(rulebase.uid)[name].uid();
    }

    Reply tryMoveRules(const Texts& entities, const std::string& target, const Json& position)
    {
        return editor->tryShared("MoveRulesToAnotherRulebase", target, position, entities);
    }

    std::optional<Rulebase> section, policy;
    Placed a, b, p;
};

} // namespace

TEST_F(SharedSections, AreReadNamedEnabledDetachedAndDeleted)
{
    EXPECT_EQ(editor->shared("setSharedSectionName", section->uid, "Common").dump(),
              R"({"operation":"setSharedSectionName"})");
    editor->shared("setEnabled", a.uid(), "TRUE");
    editor->shared("setEnabled", placementOf("b", *policy), "false");

    const Rulebase read(editor->tryShared("get", section->uid, "false")), user = editor->read(policy->uid);
    EXPECT_EQ(read.outline(), "2[!a, b]");
    EXPECT_EQ(user.outline(), "1[p, S 2[!a, !b]]");
    EXPECT_EQ(user["a"].entity(), a.entity());
    EXPECT_EQ(user["b"].data["enabled"], "false");
    EXPECT_EQ(user["S"].data["is_shared"], "true");
    EXPECT_EQ(user["S"].data["rulebase_name"], "Common");

    editor->detach(*section, *policy);
    EXPECT_EQ(editor->outline(*policy), "1[p]");
    editor->shared("attach", section->uid, {}, Texts{policy->uid});
    editor->shared("attach", section->uid);
    EXPECT_EQ(editor->outline(*policy), "1[S 2[!a, b], p]");

    editor->shared("delete", section->uid);
    EXPECT_EQ(editor->outline(*policy), "1[p]");
    EXPECT_FALSE(editor->get(section->uid).exists());
    EXPECT_TRUE(editor->get(a.entity()).exists());
}

TEST_F(SharedSections, TellWhereTheirRulesBelongAndAreUsed)
{
    Texts expected{section->uid + "\\" + a.entity(), policy->uid + "\\" + a.entity()};
    for (const char* name : {"T", "U", "V"})
    {
        const Rulebase outer = editor->createShared(name);
        editor->attach(*section, outer);
        expected.push_back(outer.uid + "\\" + a.entity());
    }

    const auto parent = [&](const std::string& uid) {
        return editor->shared("getParentRulebase", uid)["parentRulebases"].texts();
    };
    EXPECT_THAT(parent(a.entity()), ElementsAre(section->uid));
    EXPECT_THAT(parent(p.entity()), ElementsAre(policy->uid));
    EXPECT_THAT(parent(placementOf("a", *policy)), ElementsAre(policy->uid));

    const Json used = editor->shared("whereUsed", {}, {}, Texts{a.entity(), section->uid})["parentRulebases"];
    EXPECT_THAT(used[a.entity()].texts(), testing::UnorderedElementsAreArray(expected));
    EXPECT_EQ(used[section->uid].size(), expected.size());
    EXPECT_EQ(editor->shared("whereUsed", {})["parentRulebases"].dump(), "[]");
}

TEST_F(SharedSections, TakeRulesInAndGiveThemUp)
{
    ASSERT_TRUE(tryMoveRules({p.entity()}, section->uid, 1).ok());
    EXPECT_EQ(editor->outline(*policy), "0[S 3[a, p, b]]");

    editor->detach(*section, *policy);
    ASSERT_TRUE(tryMoveRules({b.entity(), a.entity()}, policy->uid, 0).ok());
    EXPECT_EQ(editor->outline(*policy), "2[b, a]");
    EXPECT_EQ(editor->outline(*section), "1[p]");
}

TEST_F(SharedSections, StoreNothingOfARefusedCommand)
{
    const Rulebase other = editor->createPolicy(), twice = editor->createPolicy();
    editor->attach(*section, twice);
    editor->attach(*section, twice);
    editor->deleteChild(placementOf("b", *policy));
    const Texts others{other.uid};

    const std::pair<Reply, const char*> cases[] = {
        {editor->tryShared("create", "host", "false"), "Incompatible Rulebase type"},
        {editor->tryShared("delete", policy->uid), "Shared section is not a ordered_rulebase"},
        {editor->tryShared("attach", policy->uid, 0, others), "Shared section is not a ordered_rulebase"},
        {editor->tryShared("attach", section->uid, 0, Texts{other.uid, a.uid()}), "rulebase is not a ordered_rulebase"},
        {editor->tryShared("attach", section->uid, 1, others), "Illegal entity position"},
        {editor->tryShared("attach", section->uid, -1, others), "Illegal entity position"},
        {editor->tryShared("attach", section->uid, 4294967295, others), "Illegal entity position"},
        {editor->tryShared("attach", section->uid, 4294967296, others), "Illegal entity position"},
        {editor->tryShared("detach", section->uid, {}, Texts{policy->uid, other.uid}), "Eli does not exist"},
        {editor->tryShared("detach", section->uid, {}, Texts{section->uid}), "Eli does not exist"},
        {editor->tryShared("detach", section->uid, {}, Texts{twice.uid}), "More than one Eli exist"},
        {editor->tryShared("getParentRulebase", policy->uid), "Entity is not used in any rulebase"},
        {editor->tryShared("setSharedSectionName", policy->uid, "x"), "rulebase is not a shared_section"},
        {editor->tryShared("setEnabled", a.entity(), "true"), "Object is not of ELIs type"},
        {tryMoveRules({p.entity()}, a.uid(), 0), "rulebase is not a shared_section"},
        {tryMoveRules({p.entity()}, other.uid, -1), "Illegal entity position"},
        {tryMoveRules({p.entity(), a.uid()}, other.uid, 0), "rule type does not match"},
        {tryMoveRules({p.entity(), a.entity()}, other.uid, 0), "Shared entity is being moved"}};
    for (const auto& [reply, message] : cases)
        EXPECT_THAT(reply, IsRefusal(message));

    EXPECT_EQ(editor->outline(*section), "2[a, b]");
    EXPECT_EQ(editor->outline(*policy), "1[p, S 2[a]]");
    EXPECT_EQ(editor->outline(other), "0[]");
}

TEST_F(SharedSections, GiveAnInstanceThatUsersCutShortWhatItHasNoRoomForAtItsEnd)
{
    const Rulebase outer = editor->createShared("T"), whole = editor->createPolicy();
    editor->attach(*section, outer);
    editor->attach(*section, whole);
    editor->deleteChild(placementOf("b", *policy));
    editor->deleteChild(placementOf("b", outer));

    editor->addRule(section->root, 2, "c");
    editor->addRule(section->root, 1, "d");
    EXPECT_EQ(editor->outline(*section), "4[a, d, b, c]");
    EXPECT_EQ(editor->outline(whole), "0[S 4[a, d, b, c]]");
    EXPECT_EQ(editor->outline(*policy), "1[p, S 4[a, d, c]]");
    EXPECT_EQ(editor->outline(outer), "0[S 4[a, d, c]]");
}

TEST_F(SharedSections, GivenTwiceToAnotherLoseOneCopyAtATime)
{
    const Rulebase middle = editor->createShared("M"), outer = editor->createShared("O"), user = editor->createPolicy();
    editor->attach(*section, middle);
    editor->attach(middle, outer);
    editor->attach(*section, outer);
    editor->attach(outer, user);
    editor->addRule(section->root, 0, "c");
    const auto names = [&] {
        const Rulebase read = editor->read(user.uid);
        Texts found;
        for (const auto& mirror : read.children(read["O"].uid()))
            found.push_back(mirror.data["entity_name"].text());
        return found;
    };
    EXPECT_THAT(names(), UnorderedElementsAre("M", "S", "S", "a", "a", "b", "b", "c", "c"));

    editor->deleteChild(a.uid());
    EXPECT_THAT(names(), UnorderedElementsAre("M", "S", "S", "b", "b", "c", "c"));
    editor->detach(*section, outer);
    EXPECT_THAT(names(), UnorderedElementsAre("M", "S", "b", "c"));
    editor->shared("delete", middle.uid);
    EXPECT_THAT(names(), ElementsAre());
    EXPECT_EQ(editor->outline(*policy), "1[p, S 2[c, b]]");
}

TEST_F(SharedSections, NeverContainThemselves)
{
    const Rulebase middle = editor->createShared("M"), outer = editor->createShared("O");
    editor->attach(*section, middle);
    editor->save();

    Editor rival(daemon);
    editor->attach(middle, outer);
    EXPECT_THAT(rival.tryShared("attach", outer.uid, 0, Texts{middle.uid}), IsRefusal("Failed to lock rulebase"));
    for (const auto& user : {outer.uid, middle.uid, section->uid})
        EXPECT_THAT(editor->tryShared("attach", outer.uid, 0, Texts{user}), IsRefusal("cannot contain itself"));
}

TEST_F(SharedSections, AreNotAttachedWhileAnotherDraftChangesThem)
{
    const Rulebase inner = editor->createShared("I"), other = editor->createPolicy();
    const Placed empty = editor->addSection(section->root, 2, "s");
    editor->save();

    const std::function<void()> changes[] = {[&] { editor->addSection(section->root, 0, "t"); },
                                             [&] { editor->move(a.uid(), section->root, 2); },
                                             [&] { editor->shared("setEnabled", a.uid(), "false"); },
                                             [&] { editor->deleteChild(empty.uid()); },
                                             [&] { editor->attach(inner, *section); },
                                             [&] { editor->shared("delete", section->uid); }};
    Editor rival(daemon);
    for (const auto& change : changes)
    {
        change();
        EXPECT_THAT(rival.tryShared("attach", section->uid, 0, Texts{other.uid}), IsRefusal("locked"));
        editor->must("rollback_session");
    }

    rival.attach(*section, other);
    EXPECT_THAT(editor->tryAdd(section->root, "section", 0), IsRefusal("Failed to lock rulebase"));
}

TEST_F(SharedSections, HandNothingOnThroughAnEndlessChain)
{
    // Forged instances have no mirrors, which makes the chain cheap to build.
    std::string inner = section->placements.at(0).entity();
    for (int i = 0; i < 200; ++i)
    {
        const Rulebase outer = editor->createPolicy("shared_policy");
        editor->update(editor->tryAdd(outer.root, "section", 0)["object"]["entity"].with("entity", inner));
        inner = outer.placements.at(0).entity();
    }
    EXPECT_THAT(editor->tryAdd(section->root, "rule", 0), IsRefusal("nested too deeply"));
}

TEST_F(SharedSections, InARingThatAClientHasClosedAreMirroredOnce)
{
    const Rulebase second = editor->createShared("T");
    const Placed forged = editor->addSection(section->root, 2, "s");
    editor->attach(*section, second);
    editor->set(forged.uid(), "entity", second.placements.at(0).entity());

    const Placed c = editor->addRule(section->root, 0, "c");
    editor->move(c.uid(), section->root, 1);
    const auto placements = [&] {
        return editor->shared("whereUsed", {}, {}, Texts{c.entity()})["parentRulebases"][c.entity()].size();
    };
    EXPECT_EQ(placements(), 3U);
    editor->deleteChild(c.uid());
    EXPECT_EQ(placements(), 0U);

    editor->detach(*section, second);
    EXPECT_EQ(editor->outline(second), "0[]");
    EXPECT_EQ(placementOf("a", *section), a.uid());
}
