#pragma once

#include "base/Trace.h"
#include "support/DaemonTest.h"

#include <pwd.h>
#include <unistd.h>

#include <optional>

/// A daemon that also has the test components and their classes, with two edit connections.
class StorageTest : public DaemonTest
{
protected:
    void configure() override
    {
        daemon.addLibrary("storage_test_components");
        daemon.state().write("conf/schema/storage.xsd", kSchema);
        daemon.state().write("conf/zel_commands.xml", R"(<vxs:zel_commands xmlns:vxs="urn:zel:schema">
            <vxs:zel_command commandID="probe" handlerProgID="test.probe" argSchema="probe" replySchema="probe"/>
            </vxs:zel_commands>)");
    }

    void SetUp() override
    {
        DaemonTest::SetUp();
        alice.emplace(daemon);
        bob.emplace(daemon);
    }

    static Json object(const std::string& className, const std::string& uid, const std::string& name)
    {
        return Json::object({{"@class", className}, {"@uid", uid}, {"name", name}});
    }

    /// Saves a new object, with whatever else Alice has drafted, and answers its UID.
    std::string saved(const std::string& className, const std::string& name, const Json& fields = Json::object())
    {
        std::string uid = alice->create(className, fields.with("name", name));
        alice->save();
        return uid;
    }

    /// A body for get_object, lock_object, unlock_object, kick_object_lockers or where_used.
    static Json about(const std::string& uid, const std::string& className = "")
    {
        return Json::parse(R"({"lock":0, "live_object":0, "deref_all":0, "MD5":"any"})")
            .with("uid", uid)
            .with("virtual_object_class_name", className);
    }

    static Reply tryUpdate(Client& client, const Json& object)
    {
        return client.call("update_objects", Client::updateBody({object}));
    }

    static Reply tryRemove(Client& client, const std::vector<std::string>& uids)
    {
        return client.call("delete_objects", Json::object({{"all_uids", uids}}));
    }

    /// Whether nobody holds the object, as a connection of its own finds.
    bool isFree(const std::string& uid)
    {
        Client visitor(daemon);
        const bool locked = visitor.call("lock_object", about(uid)).ok();
        visitor.close();
        return locked;
    }

    static Reply callProbe(Client& client, const std::string& operation, const std::string& target,
                           const std::string& text = "")
    {
        const Json argument =
            Json::object({{"@class", "probe"}, {"operation", operation}, {"target", target}, {"text", text}});
        return client.call("plugin_command",
                           Json::object({{"zel_command", "probe"}, {"object_type", "probe"}, {"object", argument}}));
    }

    static std::string probe(Client& client, const std::string& operation, const std::string& target,
                             const std::string& text = "")
    {
        return callProbe(client, operation, target, text)["object"]["object"]["text"].text();
    }

    static auto namesTheHolder()
    {
        const passwd* const user = getpwuid(getuid());
        return testing::StartsWith(
            vxFormat("Locking Data: User: %s, Host: ", user ? user->pw_name : std::to_string(getuid())));
    }

    std::optional<Client> alice;
    std::optional<Client> bob;

private:
    static constexpr char kSchema[] = R"(
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:vxo="urn:zel:objects" xmlns:vxs="urn:zel:schema"
           targetNamespace="urn:zel:objects">
  <xs:complexType name="bundle" vxs:table="bundles" vxs:handlerID="{0B5D1E00-0000-4000-8000-000000000001}">
    <xs:complexContent><xs:extension base="vxo:tavel_mark_object"><xs:sequence>
      <xs:element name="parts" type="vxo:objref" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence></xs:extension></xs:complexContent>
  </xs:complexType>
  <xs:complexType name="orphan" vxs:table="orphans" vxs:handlerID="{0B5D1E00-0000-4000-8000-00000000DEAD}">
    <xs:complexContent><xs:extension base="vxo:tavel_mark_object"/></xs:complexContent>
  </xs:complexType>
  <xs:complexType name="router" vxs:table="routers" vxs:webServiceNames="true">
    <xs:complexContent><xs:extension base="vxo:tavel_mark_object"><xs:sequence>
      <xs:element name="site" type="vxo:string" nillable="true"/>
      <xs:element name="ports" type="vxo:unum" nillable="true"/>
    </xs:sequence></xs:extension></xs:complexContent>
  </xs:complexType>
  <xs:complexType name="core_router">
    <xs:complexContent><xs:extension base="vxo:router"><xs:sequence>
      <xs:element name="tier" type="vxo:unum"/>
    </xs:sequence></xs:extension></xs:complexContent>
  </xs:complexType>
  <xs:complexType name="router_site" vxs:primaryNoviClassName="router">
    <xs:complexContent><xs:extension base="vxo:tavel_mark_object"><xs:sequence>
      <xs:element name="site" type="vxo:string" nillable="true"/>
    </xs:sequence></xs:extension></xs:complexContent>
  </xs:complexType>
  <xs:complexType name="probe">
    <xs:sequence>
      <xs:element name="operation" type="vxo:string"/>
      <xs:element name="target" type="vxo:string"/>
      <xs:element name="text" type="vxo:string"/>
    </xs:sequence>
  </xs:complexType>
</xs:schema>)";
};
