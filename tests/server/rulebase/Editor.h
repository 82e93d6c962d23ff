#pragma once

#include "support/DaemonTest.h"
#include "support/Texts.h"

#include <optional>

/// A placement and its entity, as the daemon sent them.
struct Placed
{
    Json eli;
    Json data;

    std::string uid() const { return eli["@uid"].text(); }
    std::string entity() const { return data["@uid"].text(); }
};

/// One read of a rulebase.
struct Rulebase
{
    explicit Rulebase(const Reply& reply);

    /// In key order.
    std::vector<Placed> children(const std::string& parent) const;
    /// The first placement of the entity with that "entity_name".
    Placed operator[](const std::string& name) const;
    /// The root's count and children: `1[a, s 0[], !b]`, where "!" marks a disabled placement.
    std::string outline() const;

    std::string uid;
    std::string root;
    std::string liveId;
    Json object;
    std::vector<Placed> placements;
};

/// A client that edits rulebases. Operations that do not answer the reply throw unless they succeed.
class Editor : public Client
{
public:
    using Client::Client;

    Rulebase createPolicy(const std::string& className = "policy");
    /// Its root entity gets the name, under which its instances show in an outline.
    Rulebase createShared(const std::string& name);
    Rulebase clone(const std::string& uid);
    Rulebase read(const std::string& uid, bool live = false);
    std::string outline(const Rulebase& rulebase) { return read(rulebase.uid).outline(); }

    /// Copies the entity `source` when one is given.
    Reply tryAdd(const std::string& parent, const std::string& type, const Json& position,
                 const std::string& source = {});
    Placed addRule(const std::string& parent, size_t position, const std::string& name);
    Placed addSection(const std::string& parent, size_t position, const std::string& name);
    Reply tryMove(const std::string& moved, const std::string& destination, const Json& position);
    void move(const std::string& moved, const std::string& destination, size_t position);
    /// Answers the deleted UIDs.
    Texts deleteChild(const std::string& eli, const Json& subRulebaseFields = {});
    Reply tryDeleteRulebase(const std::string& uid);
    void set(const std::string& uid, const std::string& field, const Json& value);

    Reply tryShared(const std::string& operation, const Json& p3, const Json& p4 = {}, const Json& p5 = {});
    /// Answers the reply's object.
    Json shared(const std::string& operation, const Json& p3, const Json& p4 = {}, const Json& p5 = {});
    void attach(const Rulebase& section, const Rulebase& user, size_t position = 0);
    void detach(const Rulebase& section, const Rulebase& user);

private:
    Placed addNamed(const std::string& parent, const std::string& type, size_t position, const std::string& name);
};

/// Matches the general error with `message` in its debug text.
testing::Matcher<Reply> IsRefusal(const std::string& message);

class RulebaseTest : public DaemonTest
{
protected:
    void SetUp() override
    {
        DaemonTest::SetUp();
        editor.emplace(daemon);
    }

    std::optional<Editor> editor;
};
