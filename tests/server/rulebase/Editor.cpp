#include "Editor.h"

#include "base/Text.h"

#include <algorithm>

namespace
{

Json objectOf(const Reply& reply)
{
    if (!reply.ok())
        throw std::runtime_error("refused: " + reply.line.dump());
    return reply["object"];
}

std::string outlineOf(const Rulebase& rulebase, const Placed& section)
{
    Texts items;
    for (const auto& child : rulebase.children(section.uid()))
    {
        items.push_back((child.eli["enabled"] == "true" ? "" : "!") + child.data["entity_name"].text());
        if (child.eli["entity_type"] == "section")
            items.back() += " " + outlineOf(rulebase, child);
    }
    return section.data["num_rules_this_section"].text() + "[" + vxJoin(items, ", ") + "]";
}

} // namespace

Rulebase::Rulebase(const Reply& reply)
{
    const Json result = objectOf(reply);
    object = result["rulebase_obj"];
    uid = object["@uid"].text();
    liveId = result["live_id"].text();
    for (size_t i = 0; i < result["eli"]["objects"].size(); ++i)
        placements.push_back({result["eli"]["objects"].at(i), result["data"]["objects"].at(i)});
    root = children("").at(0).uid();
}

std::vector<Placed> Rulebase::children(const std::string& parent) const
{
    std::vector<Placed> found;
    std::ranges::copy_if(placements, std::back_inserter(found),
                         [&](const Placed& placed) { return placed.eli["parent_eli"].text() == parent; });
    std::ranges::sort(found, {}, [](const Placed& placed) { return placed.eli["position"].text(); });
    return found;
}

Placed Rulebase::operator[](const std::string& name) const
{
    for (const auto& placed : placements)
        if (placed.data["entity_name"].text() == name)
            return placed;
    throw std::runtime_error("no " + name + " in " + outline());
}

std::string Rulebase::outline() const
{
    return outlineOf(*this, children("").at(0));
}

Rulebase Editor::createPolicy(const std::string& className)
{
    return Rulebase(call("create_rulebase", Json::object({{"param_2", className}})));
}

Rulebase Editor::createShared(const std::string& name)
{
    Rulebase section(tryShared("create", "shared_policy", "false"));
    update(section.placements.at(0).data.with("entity_name", name));
    return section;
}

Rulebase Editor::clone(const std::string& uid)
{
    return Rulebase(call("create_rulebase", Json::object({{"param_2", uid}, {"is_clone", "true"}})));
}

Rulebase Editor::read(const std::string& uid, bool live)
{
    return Rulebase(call("get_rulebase", Json::object({{"Uid", uid}, {"live_object", live ? "true" : "false"}})));
}

Reply Editor::tryAdd(const std::string& parent, const std::string& type, const Json& position,
                     const std::string& source)
{
    return call("add_child", Json::object({{"parent", parent},
                                           {"entity_type", type},
                                           {"position", position},
                                           {"OperationNeeded", source.empty() ? "create" : "copy"},
                                           {"ChildUid", source}}));
}

Placed Editor::addNamed(const std::string& parent, const std::string& type, size_t position, const std::string& name)
{
    const Json added = objectOf(tryAdd(parent, type, position));
    Placed placed{added["entity"], added["data"].with("entity_name", name)};
    update(placed.data);
    return placed;
}

Placed Editor::addRule(const std::string& parent, size_t position, const std::string& name)
{
    return addNamed(parent, "rule", position, name);
}

Placed Editor::addSection(const std::string& parent, size_t position, const std::string& name)
{
    return addNamed(parent, "section", position, name);
}

Reply Editor::tryMove(const std::string& moved, const std::string& destination, const Json& position)
{
    return call("move_entity",
                Json::object({{"eli_uid_moved", moved}, {"eli_uid_destination", destination}, {"position", position}}));
}

void Editor::move(const std::string& moved, const std::string& destination, size_t position)
{
    objectOf(tryMove(moved, destination, position));
}

Texts Editor::deleteChild(const std::string& eli, const Json& subRulebaseFields)
{
    const Json body = Json::object({{"eli_uid", eli}, {"SubrulebaseFields", subRulebaseFields}});
    return must("delete_child", body)["object"]["eli_uid_deleted"].texts();
}

Reply Editor::tryDeleteRulebase(const std::string& uid)
{
    return call("delete_rulebase", Json::object({{"rulebase_id", uid}}));
}

void Editor::set(const std::string& uid, const std::string& field, const Json& value)
{
    update(get(uid).with(field, value));
}

Reply Editor::tryShared(const std::string& operation, const Json& p3, const Json& p4, const Json& p5)
{
    return call("shared_section", Json::object({{"operation", operation}, {"p3", p3}, {"p4", p4}, {"p5", p5}}));
}

Json Editor::shared(const std::string& operation, const Json& p3, const Json& p4, const Json& p5)
{
    return objectOf(tryShared(operation, p3, p4, p5));
}

void Editor::attach(const Rulebase& section, const Rulebase& user, size_t position)
{
    shared("attach", section.uid, position, Texts{user.uid});
}

void Editor::detach(const Rulebase& section, const Rulebase& user)
{
    shared("detach", section.uid, {}, Texts{user.uid});
}

testing::Matcher<Reply> IsRefusal(const std::string& message)
{
    const auto debugText = [](const Reply& reply) { return reply["dbg_msg"].text(); };
    return testing::AllOf(testing::Property(&Reply::code, 2007),
                          testing::ResultOf(debugText, testing::HasSubstr(message)));
}
