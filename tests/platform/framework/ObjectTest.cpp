/*
 * Tests schema objects in memory: reading and writing them as JSON and XML, refusing bad values,
 * following field paths, copying, hashing, validating and collecting them. The fixture loads a
 * schema with server and part, derived from host and location; tests build objects with read or
 * through the client, change them through paths or field handles, and compare what show returns.
 * Some tests hold two routes side by side, forms against objects, and want the same result. The
 * last feeds wrongly shaped requests to the parsers and needs no schema.
 */
#include "SchemaFixture.h"
#include "framework/ObjectForm.h"
#include "framework/SchemaModel.h"

#include <optional>
#include <set>

using namespace vxzel;
using testing::ElementsAre;
using testing::HasSubstr;

namespace
{

class Objects : public SchemaFixture
{
protected:
    void SetUp() override
    {
        // part derives from location, so it fits where a location is taken, and it can own another
        // part through inner. That gives the tests a derived class, nested paths and a possible
        // cycle.
        load(classOf("server", "host",
                     fieldOf("size", "unum") + fieldOf("low", "num64") + fieldOf("high", "unum64") +
                         fieldOf("colour", "colour") + fieldOf("parts", "part", kArray)) +
             classOf("part", "location", fieldOf("serial", "string", "") + fieldOf("inner", "part")) +
             "<xs:simpleType name='colour'><xs:restriction base='vxo:string'>"
             "<xs:enumeration value='red'/><xs:enumeration value='green'/></xs:restriction></xs:simpleType>");
    }
};

TEST_F(Objects, LeaveInTheirCanonicalForm)
{
    // The members come in disorder, and numbers and flags in loose spelling. On leaving, -007 is
    // -7 and 1 is true, the empty list is gone, and the owned objects name their class. The live
    // id given here is not kept.
    const auto server = read("host", R"({"high":"18446744073709551615","low":"-9223372036854775808","rank":"-007",
        "active":"1","tags":[],"site":"","@live_id":"LO-1","@class":"server","@uid":"odd","name":" a\r\n<b> ",
        "parts":[{"inner":{"serial":"2"}}],"location":{"@class":"part"},"colour":"red"})");

    EXPECT_EQ(Json::parse(show(server)), Json::parse(R"({"@class":"server","@uid":"odd","name":" a\r\n<b> ","site":"",
        "rank":"-7","active":"true","location":{"@class":"part"},"low":"-9223372036854775808",
        "high":"18446744073709551615","colour":"red",
        "parts":[{"@class":"part","inner":{"@class":"part","serial":"2"}}]})"));
    // XML parsers turn a bare carriage return into a line feed, so the name survives this round
    // trip only if the writer escapes it.
    EXPECT_EQ(show(client->createObjectFromXml(server->toXml(), "server")), show(server));
}

TEST_F(Objects, BadInputIsRefusedByName)
{
    // Two numbers lie one past their limits: 2147483648 is 2^31 and 18446744073709551616 is 2^64.
    // The case with $members spells its members out as pairs, so that tags can come twice.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"rank":"2147483648"})", "'rank' takes a signed 32-bit number, not '2147483648'"},
        {R"({"rank":" 1"})", "'rank'"},
        {R"({"rank":""})", "'rank'"},
        {R"({"size":"-1"})", "'size'"},
        {R"({"high":"18446744073709551616"})", "'high'"},
        {R"({"active":"yes"})", "'active'"},
        {R"({"colour":"blue"})", "'colour' takes one of 'red', 'green', not 'blue'"},
        {R"({"site":[]})", "'site'"},
        {R"({"site":{}})", "'site'"},
        {R"({"tags":"a"})", "'tags'"},
        {R"({"tags":[["a"]]})", "'tags'"},
        {R"({"location":""})", "'location'"},
        {R"({"location":{"floor":"1"}})", "'location' has no field 'floor'"},
        {R"({"location":{"@class":"host"}})", "'host' does not derive from 'location'"},
        {R"({"@class":"host"})", "'host' does not derive from 'server'"},
        {R"({"@class":"toaster"})", "no class 'toaster'"},
        {R"({"@rank":"1"})", "no field '@rank'"},
        {R"({"$members":[["tags",[]],["tags",["a"]]]})", "'tags' is given twice"},
        {"[]", "A list is no object"}};
    for (const auto& [json, message] : cases)
        EXPECT_THAT(refusalOf([&] { read("server", json); }), HasSubstr(message)) << json;
}

TEST_F(Objects, PathsLeadThroughOwnedObjects)
{
    const auto host = client->createBlankObject("host");
    EXPECT_TRUE(host->hasField("location\\room"));
    // A path may enter an object that the host owns. It cannot go on from a text, as in site\room,
    // nor from a reference: parent\site would lead into another object.
    for (const char* path : {"", "floor", "location\\", "location\\floor", "site\\room", "parent\\site"})
    {
        EXPECT_FALSE(host->hasField(path)) << path;
        EXPECT_THROW(host->getFieldValue(path), CZelException) << path;
        EXPECT_THROW(host->getField(path), CZelException) << path;
        EXPECT_THROW(host->setFieldValue(path, "x"), CZelException) << path;
    }
    EXPECT_THROW(host->setFieldValue("location\\room", "\x01"), CZelException);
    EXPECT_THROW(host->setFieldValue("tags", "a"), CZelException);
    // Clearing a field inside an absent location does not create the location, as the bare output
    // shows.
    host->setFieldValue("location\\room", {});
    EXPECT_TRUE(host->getFieldValue("location\\room").isNil());
    EXPECT_EQ(show(host), R"({"@class":"host"})");

    // Setting a value does create the location. The number 12 is kept as text because room is a
    // text field.
    host->setFieldValue("location\\room", CZelFieldValue(12U));
    EXPECT_EQ(host->getFieldValue("location\\room").getType(), EZelValueType::String);
    EXPECT_EQ(show(host), R"({"@class":"host","location":{"@class":"location","room":"12"}})");
}

TEST_F(Objects, FieldHandlesFillTheObjectAndOutliveTheClient)
{
    const auto server = client->createBlankObject("server");
    // The handles and the creation of owned objects must work without the client from here on, so
    // they depend on what the object itself keeps.
    client = nullptr;

    const auto tagsField = server->getField("tags");
    auto& tags = CZelCast<IZelArrayField>(*tagsField);
    // b goes to the end of an empty list and a before it, giving a, b. Position 3 is then past the
    // end of two values, and the refused calls change nothing.
    tags.insertValueAt("b", AT_END_POS);
    tags.insertValueAt("a", 0);
    EXPECT_THROW(tags.insertValueAt("c", 3), CZelException);
    EXPECT_THROW(tags.insertValueAt({}, 0), CZelException);
    EXPECT_THROW(CZelCast<IZelUnaryField>(*tagsField), CZelException);

    const auto location = server->getField("location");
    EXPECT_THROW(CZelCast<IZelUnaryField>(*location).createObjectValue("vxo:host"), CZelException);
    CZelCast<IZelUnaryField>(*location).createObjectValue("vxo:part")->setFieldValue("serial", "1");
    CZelCast<IZelArrayField>(*server->getField("parts")).insertObjectValueAt("part", 0)->setFieldValue("rack", "2");

    EXPECT_EQ(Json::parse(show(server)), Json::parse(R"({"@class":"server","tags":["a","b"],
        "location":{"@class":"part","serial":"1"},"parts":[{"@class":"part","rack":"2"}]})"));
}

TEST_F(Objects, NeverShareWhatTheyOwn)
{
    const auto host = read("host", R"({"@uid":"first","location":{"room":"1"}})");
    const auto copy = host->copy();
    const auto other = client->createBlankObject("host");
    // The value is taken before the host's room changes, so other must keep the 1 it got then.
    other->setFieldValue("location", host->getFieldValue("location"));
    host->setFieldValue("location\\room", "2");

    EXPECT_TRUE(vxIsUid(copy->getUid()));
    EXPECT_EQ(copy->getFieldValue("location\\room").getAsString(), "1");
    EXPECT_EQ(other->getFieldValue("location\\room").getAsString(), "1");

    const auto part = client->createBlankObject("part");
    // The part is copied as it stands before the assignment, without an inner, so it ends up one
    // level deep rather than owning itself.
    part->setFieldValue("inner", part);
    EXPECT_EQ(show(part), R"({"@class":"part","inner":{"@class":"part"}})");
}

TEST_F(Objects, DigestsDifferWithTheContentAlone)
{
    std::set<std::string> digests;
    // The cases differ in small respects, such as the uid, the class, the order of tags, or where
    // one tag ends, as a, b against ab. insert reports false if a digest has come before.
    for (const char* json : {"{}", R"({"@uid":"a"})", R"({"@class":"server"})", R"({"site":""})", R"({"address":""})",
                             R"({"tags":["a","b"]})", R"({"tags":["b","a"]})", R"({"tags":["ab"]})",
                             R"({"location":{}})", R"({"location":{"room":""}})"})
        EXPECT_TRUE(digests.insert(zelCreateObjMD5(*read("host", json))).second) << json;

    // This has the content of the first case, so its digest must already be in the set despite the
    // live id.
    const auto live = read("host", "{}");
    CZelObject::from(*live).setLiveId("LO-1");
    EXPECT_TRUE(digests.contains(zelCreateObjMD5(*live)));
    EXPECT_EQ(show(live), R"({"@class":"host","@live_id":"LO-1"})");
}

TEST_F(Objects, ValidationFindsEveryUnsetMandatoryField)
{
    // Both validations add to one container, so the first must leave it without errors for the
    // lists below to hold the second's alone.
    const auto results = vxzelCreateResultContainer();
    read("server", R"({"name":"a","parts":[{"serial":""}]})")->validate({}, *results);
    EXPECT_FALSE(results->hasErrors());

    read("server", R"({"@uid":"u","parts":[{"serial":"1","inner":{}}]})")->validate({}, *results);
    EXPECT_THAT(Json(results->toKrset()).texts("field"), ElementsAre("name", "parts\\inner\\serial"));
    EXPECT_THAT(Json(results->toKrset()).texts("uid"), ElementsAre("u", "u"));
}

TEST_F(Objects, ContainersKeepTheirOrderAndJoinUnderOneKey)
{
    CZelMapObjectContainer map;
    // z returns after a: its second host joins the first under z, which keeps its place before a.
    // Keys stand in the order of arrival, not sorted.
    for (const auto& [key, name] : {std::pair{"z", "1"}, {"a", "2"}, {"z", "3"}})
    {
        const auto hosts = vxMake<CZelVectObjectContainer>(client, "host");
        hosts->insertObjectAt(AT_END_POS)->setName(name);
        map.addContainer(key, hosts);
    }
    EXPECT_EQ(Json(map.toKrset()), Json::parse(R"([
        {"key":"z","type":"host","objects":[{"@class":"host","name":"1"},{"@class":"host","name":"3"}]},
        {"key":"a","type":"host","objects":[{"@class":"host","name":"2"}]}])"));
    EXPECT_EQ(Json(CZelVectObjectContainer(client, "host").toKrset()).dump(), R"({"type":"host","objects":[]})");
}

TEST_F(Objects, AContainerOfFormsSendsWhatOneOfObjectsWould)
{
    CZelVectObjectContainer objects(client, "host");
    CZelVectObjectContainer forms(client, "host");
    const auto add = [&](const char* name, std::uint32_t position) {
        auto host = client->createObject("host");
        host->setName(name);
        for (auto* container : {&objects, &forms})
            container->insertObjectAt(host, position);
    };
    add("before", AT_END_POS);
    // before is already in as an object and must turn into a form; the three hosts after it are
    // added as forms. The order becomes first, second, before, last.
    forms.keepFormsOnly();
    add("last", AT_END_POS);
    add("first", 0);
    add("second", 1);

    EXPECT_EQ(forms.size(), 4u);
    EXPECT_TRUE(forms.getObjects().empty());
    EXPECT_EQ(Json(forms.toKrset()), Json(objects.toKrset()));
    // This overload hands back a new object to fill in, which a container of forms does not hold.
    EXPECT_THROW(forms.insertObjectAt(AT_END_POS), CZelException);
    EXPECT_EQ(Json(forms.takeKrset()), Json(objects.takeKrset()));
    EXPECT_TRUE(forms.empty());
}

TEST_F(Objects, AFormWriterWritesWhatAnObjectWouldSend)
{
    using Values = std::vector<std::pair<const char*, std::optional<const char*>>>;
    const auto host = client->createBlankObject("host");
    CZelFormWriter writer(CZelObject::from(*host).getClass());
    // Gives the same values to the object and the form and compares the refusals as well, so that
    // the form may neither accept more nor complain in other words.
    const auto setBoth = [](IZelObject& object, CZelFormWriter& form, const Values& values) {
        for (const auto& [name, value] : values)
        {
            const CZelFieldValue given = value ? CZelFieldValue(*value) : CZelFieldValue();
            const std::string byObject = refusalOf([&] { object.setFieldValue(name, given); });
            EXPECT_EQ(refusalOf([&] { form.setValue(form.getField(name), given); }), byObject) << name;
        }
    };

    // One writer serves every row: each form holds only the values given since the last.
    const Values rows[] = {{{"rank", "-007"}, {"site", "north"}, {"name", "gate"}, {"active", "1"}},
                           {{"site", "south"}, {"site", std::nullopt}, {"comments", " a\r\n "}},
                           {{"parent", "{0A1B2C3D-0000-0000-0000-000000000001}"}, {"address", ""}},
                           {}};
    for (const Values& row : rows)
    {
        const auto object = client->createBlankObject("host");
        object->setUid("{0A1B2C3D-0000-0000-0000-000000000002}");
        setBoth(*object, writer, row);
        // take ends the row. A value left behind would show up in the next form, and the last row,
        // which gives none, must come out with nothing but its uid and class.
        EXPECT_EQ(Json(writer.take(object->getUid())), Json(zelObject2krset(*object)));
    }
    EXPECT_EQ(Json(writer.take({})), Json(zelObject2krset(*client->createBlankObject("host"))));

    const Values refused[] = {{{"rank", "x"}}, {{"active", "yes"}}, {{"tags", "a"}}, {{"location", "a"}}};
    for (const Values& row : refused)
    {
        CZelFormWriter fresh(CZelObject::from(*host).getClass());
        setBoth(*client->createBlankObject("host"), fresh, row);
    }
    EXPECT_THAT(refusalOf([&] { writer.getField("floor"); }), HasSubstr("no field 'floor'"));
}

TEST(RequestMembers, OfAnotherFormAreRefused)
{
    for (const char* json : {R"("a")", R"({"a":"b"})", R"([["a"]])"})
        EXPECT_THROW(zelKrset2StringVector(Json::parse(json).set()), CZelException) << json;
    for (const char* json : {R"("a")", R"(["a"])", R"({"a":["b"]})"})
    {
        // The same wrong shapes get two answers: the function returns false, while the holder
        // throws.
        std::vector<tVariable> variables;
        EXPECT_FALSE(convertSet2VariablesVect(*Json::parse(json).set(), variables)) << json;
        EXPECT_THROW(CZelParamsHolder().fromKrset(*Json::parse(json).set()), CZelException) << json;
    }
    for (const char* json : {"{}", R"(["a"])", R"([{"result_set":[]}])", R"([{"result_set":"name","uids":"a"}])"})
        EXPECT_THROW(CZelDereferenceRequestMgr(*Json::parse(json).set()), CZelException) << json;
}

} // namespace
