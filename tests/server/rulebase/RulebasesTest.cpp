#include "Editor.h"

#include "base/Guid.h"

#include <sys/resource.h>

using testing::ElementsAre;

namespace
{

constexpr auto kAllPlacements = "SELECT * AS entity_local_instance FROM rulebase_entity_local_instance_table";

#ifdef __SANITIZE_ADDRESS__
constexpr int kLongChain = 60;
#else
constexpr int kLongChain = 500;
#endif

class Rulebases : public RulebaseTest
{
protected:
    void configure() override
    {
        daemon.state().write("conf/schema/extra.xsd", R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:vxo="urn:zel:objects" xmlns:vxs="urn:zel:schema"
           targetNamespace="urn:zel:objects">
  <xs:complexType name="numbered_policy" vxs:numberingFormat="1.1">
    <xs:complexContent><xs:extension base="vxo:policy"/></xs:complexContent>
  </xs:complexType>
  <xs:complexType name="gateway" vxs:table="gateways">
    <xs:complexContent><xs:extension base="vxo:tavel_mark_object"><xs:sequence>
      <xs:element name="installed" type="vxo:objref" vxs:refType="policy"/>
    </xs:sequence></xs:extension></xs:complexContent>
  </xs:complexType>
</xs:schema>)");
    }

    /// Policies that each refer to the next in `width` rules; answers the first.
    std::string makeChain(int length, int width)
    {
        std::string next = editor->createPolicy().uid;
        for (int i = 1; i < length; ++i)
        {
            const Rulebase policy = editor->createPolicy();
            for (int k = 0; k < width; ++k)
                editor->update(editor->tryAdd(policy.root, "rule", 0)["object"]["data"].with("sub_policy", next));
            next = policy.uid;
        }
        return next;
    }
};

} // namespace

TEST_F(Rulebases, BeginWithARootSection)
{
    const Rulebase policy = editor->createPolicy();
    EXPECT_EQ(policy.object["name"], "A__" + policy.uid.substr(1, 36) + "_");
    EXPECT_FALSE(policy.object["num_format"].exists());
    EXPECT_EQ(policy.liveId, "");
    ASSERT_EQ(policy.placements.size(), 1U);
    EXPECT_EQ(policy.placements[0].eli["position"], "0");
    EXPECT_EQ(policy.placements[0].eli["owner"], policy.uid);
    EXPECT_EQ(policy.placements[0].data["@class"], "section");

    EXPECT_EQ(editor->createPolicy("numbered_policy").object["num_format"], "1.1");
}

TEST_F(Rulebases, KeyTheirChildrenAndDeleteThemFromTheBottomUp)
{
    const Rulebase policy = editor->createPolicy();
    const Placed section = editor->addSection(policy.root, 0, "s");
    const Placed b = editor->addRule(section.uid(), 0, "b");
    const Placed inner = editor->addSection(section.uid(), 1, "t");
    const Placed a = editor->addRule(section.uid(), 0, "a");
    const Placed c = editor->addRule(inner.uid(), 0, "c");
    EXPECT_THAT(Json::list({a.eli, b.eli, inner.eli}).texts("position"), ElementsAre("3", "6", "X"));

    editor->tryAdd(policy.root, "section", 1, section.entity());
    editor->tryAdd(policy.root, "rule", 0, c.entity());
    EXPECT_EQ(editor->outline(policy), "1[c, s 2[a, b, t 1[c]], s 0[]]");

    EXPECT_THAT(editor->deleteChild(section.uid()), ElementsAre(a.uid(), b.uid(), c.uid(), inner.uid(), section.uid()));
    EXPECT_EQ(editor->outline(policy), "1[c, s 0[]]");
    EXPECT_TRUE(editor->get(a.entity()).exists());
}

TEST_F(Rulebases, KeepTheCountWhenAClientStoresAnOldCopyOfASection)
{
    const Rulebase policy = editor->createPolicy();
    const Placed section = editor->addSection(policy.root, 0, "s");
    editor->addRule(section.uid(), 0, "a");
    editor->update(section.data.with("entity_name", "renamed"));
    EXPECT_EQ(editor->outline(policy), "0[renamed 1[a]]");

    const Json underBaseClass =
        Json::object({{"object_type", "tavel_mark_object"}, {"object", section.data.with("entity_name", "again")}});
    editor->must("update_objects", Json::object({{"all_objects", Json::list({underBaseClass})}}));
    EXPECT_EQ(editor->outline(policy), "0[again 1[a]]");
}

TEST_F(Rulebases, RefuseMissingAndIllegalMembers)
{
    const struct
    {
        const char *subject, *body;
        int code;
    } cases[] = {
        {"create_rulebase", "{}", 2006},
        {"get_rulebase", "{}", 2005},
        {"delete_rulebase", "{}", 2005},
        {"delete_child", "{}", 2005},
        {"add_child", R"({"entity_type":"rule","position":0,"OperationNeeded":"create"})", 2005},
        {"add_child", R"({"parent":"p","entity_type":"Rule","position":0,"OperationNeeded":"create"})", 2005},
        {"add_child", R"({"parent":"p","entity_type":"rule","OperationNeeded":"create"})", 2005},
        {"add_child", R"({"parent":"p","entity_type":"rule","position":4294967295,"OperationNeeded":"create"})", 2005},
        {"add_child", R"({"parent":"p","entity_type":"rule","position":0,"OperationNeeded":"move"})", 2005},
        {"move_entity", R"({"eli_uid_destination":"d","position":0})", 2005},
        {"move_entity", R"({"eli_uid_moved":"m","position":0})", 2005},
        {"move_entity", R"({"eli_uid_moved":"m","eli_uid_destination":"d","position":-1})", 2005},
        {"shared_section", "{}", 2006},
        {"shared_section", R"({"operation":"Create"})", 2025},
        {"shared_section", R"({"operation":"create","p4":"false"})", 2006},
        {"shared_section", R"({"operation":"get","p3":"s"})", 2006},
        {"shared_section", R"({"operation":"delete"})", 2006},
        {"shared_section", R"({"operation":"attach"})", 2006},
        {"shared_section", R"({"operation":"getParentRulebase"})", 2006},
        {"shared_section", R"({"operation":"MoveRulesToAnotherRulebase"})", 2006},
        {"shared_section", R"({"operation":"setSharedSectionName","p3":"s"})", 2006},
        {"shared_section", R"({"operation":"setEnabled","p3":"e"})", 2006}};
    for (const auto& [subject, body, code] : cases)
        EXPECT_EQ(editor->call(subject, Json::parse(body)).code(), code) << subject << " " << body;
}

TEST_F(Rulebases, RefuseWhatWouldBreakTheTree)
{
    const Rulebase policy = editor->createPolicy(), other = editor->createPolicy();
    const Placed outer = editor->addSection(policy.root, 0, "s");
    const Placed inner = editor->addSection(outer.uid(), 0, "t");
    const Placed rule = editor->addRule(policy.root, 1, "a");
    const std::string injected = "x' or name <> 'y";

    const std::pair<Reply, const char*> cases[] = {
        {editor->call("create_rulebase", Json::object({{"param_2", "host"}})), "Incompatible Rulebase type"},
        {editor->call("get_rulebase", Json::object({{"Uid", rule.entity()}})), "Incompatible Rulebase type"},
        {editor->tryDeleteRulebase(rule.entity()), "Incompatible Rulebase type"},
        {editor->tryDeleteRulebase(vxCreateUid()), "Failed to get object"},
        {editor->call("delete_child", Json::object({{"eli_uid", policy.root}})), "Failed to get object"},
        {editor->tryAdd(rule.uid(), "rule", 0), "Illegal parent entity - must be a section"},
        {editor->tryAdd(outer.entity(), "rule", 0), "Illegal parent entity - must be a section"},
        {editor->tryAdd(policy.root, "rule", 3), "Illegal entity position"},
        {editor->tryAdd(policy.root, "rule", 0, policy.uid), ""},
        {editor->tryAdd(policy.root, "section", 0, rule.entity()), "Copied entity does not match the entity type"},
        {editor->tryAdd(outer.uid(), "rule", 0, inner.entity()), "Copied entity does not match the entity type"},
        {editor->tryMove(rule.uid(), inner.uid(), 1), "Illegal entity position"},
        {editor->tryMove(rule.uid(), rule.uid(), 0), "Moved entity is the same as Destination"},
        {editor->tryMove(rule.uid(), other.root, 0), "Moving entities between rulebases"},
        {editor->tryMove(inner.uid(), rule.uid(), 0), "Illegal destination entity"},
        {editor->tryMove(outer.uid(), inner.uid(), 0), "beneath itself"},
        {editor->tryMove(policy.root, inner.uid(), 0), "cannot be moved"},
        {editor->tryMove(rule.entity(), inner.uid(), 0), "Object is not of ELIs type"},
        {editor->tryMove(rule.uid(), inner.entity(), 0), "Object is not of ELIs type"}};
    for (const auto& [reply, message] : cases)
        EXPECT_THAT(reply, IsRefusal(message));

    EXPECT_EQ(editor->call("update_objects", Client::updateBody({rule.data.with("@uid", injected)})).code(), 69);
    EXPECT_EQ(editor->outline(policy), "1[s 0[t 0[]], a]");
}

TEST_F(Rulebases, SurvivePlacementsThatAClientHasBent)
{
    const Rulebase policy = editor->createPolicy();
    const Placed outer = editor->addSection(policy.root, 0, "s");
    const Placed inner = editor->addSection(outer.uid(), 0, "t");
    const Placed rule = editor->addRule(policy.root, 1, "a");
    const Placed empty = editor->addSection(policy.root, 0, "u");

    editor->set(rule.uid(), "position", "~");
    EXPECT_THAT(editor->tryAdd(policy.root, "rule", 3), IsRefusal("Illegal order key"));

    editor->set(outer.uid(), "parent_eli", inner.uid());
    EXPECT_THAT(editor->tryMove(rule.uid(), inner.uid(), 0), IsRefusal("its own ancestor"));
    EXPECT_THAT(editor->call("delete_child", Json::object({{"eli_uid", outer.uid()}})), IsRefusal("its own ancestor"));

    // This rule was never counted there.
    editor->set(rule.uid(), "parent_eli", empty.uid());
    editor->deleteChild(rule.uid());
    EXPECT_EQ(editor->get(empty.entity())["num_rules_this_section"], "0");
}

TEST_F(Rulebases, LetOnlyOneDraftMoveSections)
{
    const Rulebase policy = editor->createPolicy();
    const Placed first = editor->addSection(policy.root, 0, "s"), second = editor->addSection(policy.root, 1, "t");
    editor->save();

    Editor rival(daemon);
    EXPECT_THAT(rival.tryMove(second.uid(), first.uid(), 9), IsRefusal("Illegal entity position"));
    editor->move(first.uid(), second.uid(), 0);
    EXPECT_THAT(rival.tryMove(second.uid(), first.uid(), 0), IsRefusal("Failed to lock rulebase"));
    editor->save();
    EXPECT_THAT(rival.tryMove(second.uid(), first.uid(), 0), IsRefusal("beneath itself"));
}

TEST_F(Rulebases, AreDeletedWholeOrNotAtAll)
{
    const Rulebase policy = editor->createPolicy();
    editor->addRule(policy.root, 0, "a");
    const auto gateway = editor->create("gateway", Json::object({{"name", "g"}, {"installed", policy.uid}}));
    EXPECT_THAT(editor->tryDeleteRulebase(policy.uid), IsRefusal("Failed to delete rulebase"));
    EXPECT_EQ(editor->outline(policy), "1[a]");

    editor->remove(gateway);
    EXPECT_EQ(editor->tryDeleteRulebase(policy.uid).code(), 0);
    EXPECT_FALSE(editor->get(policy.uid).exists());
    EXPECT_EQ(editor->query(kAllPlacements).size(), 0U);
}

TEST_F(Rulebases, DeleteTheSubRulebasesOfTheNamedFields)
{
    const Rulebase policy = editor->createPolicy(), kept = editor->createPolicy(), sub = editor->createPolicy();
    const Placed a = editor->addRule(policy.root, 0, "a"), b = editor->addRule(policy.root, 1, "b");
    editor->set(a.entity(), "sub_policy", kept.uid);
    editor->set(b.entity(), "sub_policy", sub.uid);

    editor->deleteChild(a.uid());
    editor->deleteChild(b.uid(), Texts{"", "no_such_field", "comments", "sub_policy", "sub_policy"});
    EXPECT_TRUE(editor->get(kept.uid).exists());
    EXPECT_FALSE(editor->get(sub.uid).exists());
}

TEST_F(Rulebases, ThatReferToEachOtherAreClonedAndTracedOnce)
{
    const Rulebase policy = editor->createPolicy(), sub = editor->createPolicy();
    const Placed down = editor->addRule(editor->addSection(policy.root, 0, "s").uid(), 0, "down");
    const Placed up = editor->addRule(sub.root, 0, "up");
    const auto paths = [&](const std::string& uid) {
        return editor->shared("whereUsed", {}, {}, Texts{uid})["parentRulebases"][uid].texts();
    };

    editor->set(down.entity(), "sub_policy", sub.uid);
    const std::string path = policy.uid + "\\" + down.entity() + "\\" + up.entity();
    EXPECT_THAT(paths(up.entity()), ElementsAre(path));
    editor->set(up.entity(), "sub_policy", policy.uid);
    EXPECT_THAT(paths(up.uid()), ElementsAre(path));

    const Rulebase copy = editor->clone(policy.uid);
    const Rulebase subCopy = editor->read(copy["down"].data["sub_policy"].text());
    EXPECT_EQ(copy.outline(), "0[s 1[down]]");
    EXPECT_NE(subCopy.uid, sub.uid);
    EXPECT_EQ(subCopy["up"].data["sub_policy"], copy.uid);
    EXPECT_EQ(editor->query("SELECT name FROM rulebases").size(), 4U);
}

TEST_F(Rulebases, InALongChainAreClonedOnASmallStack)
{
    const std::string first = makeChain(kLongChain, 1);
    const rlimit stack{192 * 1024, 192 * 1024};
    ASSERT_EQ(prlimit(daemon.pid(), RLIMIT_STACK, &stack, nullptr), 0);
    editor->clone(first);
    EXPECT_EQ(editor->query("SELECT name FROM rulebases").size(), 2U * kLongChain);
}

TEST_F(Rulebases, AreClonedForEachReferenceButNotWithoutEnd)
{
    editor->clone(makeChain(3, 2));
    EXPECT_EQ(editor->query("SELECT name FROM rulebases").size(), 3U + 7U);
    EXPECT_THAT(editor->call("create_rulebase", Json::object({{"param_2", makeChain(30, 2)}, {"is_clone", "true"}})),
                IsRefusal("Too many copies"));
}
