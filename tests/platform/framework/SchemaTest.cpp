/*
 * Checks how a client turns schema text into classes, and classes into objects. A test passes type
 * definitions to the fixture's load, which writes them to one file, merges the configuration and
 * loads the result into the test's client; the assertions then query that client or dump its
 * objects as JSON. The client lives as long as one test, so a test that loads repeatedly also
 * shows what a refused load leaves behind. The last test turns to the schema writer and needs no
 * loaded client.
 */
#include "SchemaFixture.h"
#include "framework/SchemaWriter.h"

using namespace vxzel;
using testing::ElementsAre;
using testing::HasSubstr;

namespace
{

using Schema = SchemaFixture;

// The derived class short_host stands before its base host_card in the text, so a base may be
// defined after the class that extends it.
TEST_F(Schema, ClassesInheritFieldsPropertiesAndTables)
{
    // Only host_card names a primary class. That short_host is expected to show 'host' as well
    // proves that the property passes down to derived classes.
    load(classOf("strict_policy", "policy", fieldOf("level", "num"), "vxs:ruleClass='strict_rule'") +
         classOf("short_host", "host_card") +
         classOf("host_card", "tavel_mark_object", "", "vxs:primaryNoviClassName='host'"));

    const auto policy = client->getClassInfo("strict_policy");
    std::vector<std::string> fields;
    for (const auto* field : policy->getFields())
        fields.push_back(field->getName());
    // Inherited fields come first and the class's own last, so 'level', the one field added here,
    // closes the list.
    EXPECT_THAT(fields, ElementsAre("meta_info", "name", "num_format", "level"));
    EXPECT_TRUE(policy->isDerivedFrom("ordered_rulebase"));
    EXPECT_FALSE(policy->isDerivedFrom("shared_section"));
    // The added text sets ruleClass alone, so the value of sectionClass must come from a base
    // class. A property that is set nowhere gives nullopt, not an empty string.
    EXPECT_EQ(policy->getProperty("ruleClass"), "strict_rule");
    EXPECT_EQ(policy->getProperty("sectionClass"), "section");
    EXPECT_EQ(policy->getProperty("numberingFormat"), std::nullopt);
    EXPECT_EQ(policy->getTableName(), "rulebases");
    // Without a primaryNoviClassName a class counts as its own primary class.
    EXPECT_EQ(policy->getPrimaryClassName(), "strict_policy");

    EXPECT_EQ(client->getClassInfo("short_host")->getPrimaryClassName(), "host");
    EXPECT_EQ(client->getClassInfo("short_host")->getTableName(), "hosts");
    EXPECT_EQ(client->getClassInfo("rule")->getFields().back()->getTypeText(), "type:policy");
}

TEST_F(Schema, NewObjectsHaveTheDefaultsOfTheirClass)
{
    // A default is split at semicolons only for an array field: 'motto' keeps 'a;b' whole, while
    // 'sizes' turns '01;2' into the numbers 1 and 2. The empty entry before the semicolon in
    // defValues is dropped, and the identifier comes out in upper case within braces.
    load(classOf("team", "tavel_mark_object",
                 fieldOf("motto", "string", "default='a;b'") + fieldOf("sizes", "num", kArray + "default='01;2'") +
                     fieldOf("hosts", "objref", kArray + "vxs:defValues=';0a1b2c3d-0000-0000-0000-000000000001'")));

    const auto team = client->createObject("team");
    EXPECT_TRUE(vxIsUid(team->getUid()));
    // A new object gets its own uid, which would differ from run to run, so it is cleared before
    // the dump is compared with a fixed text.
    team->setUid("");
    EXPECT_EQ(
        show(team),
        R"({"@class":"team","motto":"a;b","sizes":["1","2"],"hosts":["{0A1B2C3D-0000-0000-0000-000000000001}"]})");
    // Defaults belong to newly created objects. One that is read from XML shows just what it was
    // sent, so a field left out stays absent.
    EXPECT_EQ(show(read("team", "{}")), R"({"@class":"team"})");

    EXPECT_EQ(client->createObject("entity_local_instance")->getFieldValue("enabled").getAsString(), "true");
    EXPECT_EQ(client->createObject("section")->getFieldValue("num_rules_this_section").getAsString(), "0");
}

TEST_F(Schema, AFaultyOneIsRefusedByNameAndLoadsNothing)
{
    const auto simple = [](const std::string& name, const std::string& base, const std::string& facets = "") {
        return "<xs:simpleType name='" + name + "'><xs:restriction base='vxo:" + base + "'>" + facets +
               "</xs:restriction></xs:simpleType>";
    };
    // Each case defines a type called 'a', so one check after the refusal serves them all. The two
    // pairs of 'a' and 'b' that extend each other cover cycles, which following the bases without
    // a check would never leave.
    const std::pair<std::string, const char*> cases[] = {
        {classOf("a", "nobody"), "'a' extends the unknown class 'vxo:nobody'"},
        {classOf("a", "string"), "'a' extends the unknown class 'vxo:string'"},
        {classOf("a", "b") + classOf("b", "a"), "'a' derives from itself"},
        {simple("a", "b") + simple("b", "a"), "'a' derives from itself"},
        {classOf("a", "host", fieldOf("x", "float")), "field 'x' the unknown type 'vxo:float'"},
        {classOf("a", "host", fieldOf("site", "string")), "'a' has the field 'site' twice"},
        {classOf("a", "host", fieldOf("x y", "string")), "invalid name 'x y'"},
        {classOf("a", "host", fieldOf("x", "objref", "vxs:refType='b'")), "'x' refer to the unknown class 'b'"},
        {classOf("a", "host", fieldOf("x", "num", "default='many'")), "default value. The field 'x'"},
        {classOf("a", "host", fieldOf("x", "num", "maxOccurs='3'")), "field 'x' a maxOccurs"},
        {classOf("a", "host", "<xs:choice/>"), "'a' has xs:choice"},
        {classOf("a", "location", "", "vxs:table='t'"), "'a' has a table but no text field 'name'"},
        {classOf("a", "host", "", "vxs:primaryNoviClassName='b'"), "'a' shows the unknown class 'b'"},
        {simple("a", "num", "<xs:enumeration value='x'/>"), "'a' lists 'x'"},
        {simple("a", "string", "<xs:pattern value='x'/>"), "'a' has xs:pattern"}};
    // A good load comes first, so that there are classes for a refused load to damage.
    load();
    for (const auto& [types, message] : cases)
    {
        // Each call overwrites the same added file, so no case sees the types of the one before.
        // Were a load to succeed, refusalOf would return "(accepted)", which matches none of the
        // messages.
        EXPECT_THAT(refusalOf([&] { load(types); }), HasSubstr(message));
        EXPECT_TRUE(client->hasClass("host") && !client->hasClass("a"));
    }

    // This file goes straight to the client, without the merge that load runs first.
    folder.write("twice.xsd", schemaOf("<xs:complexType name='a'/><xs:complexType name='a'/>"));
    EXPECT_THAT(refusalOf([&] { client->loadSchema(folder / "twice.xsd"); }), HasSubstr("'a' is defined twice"));
    // refusalOf accepts any standard exception; here the type itself is checked.
    EXPECT_THROW(client->loadSchema(folder / "missing.xsd"), CZelException);
}

TEST_F(Schema, ADynamicClassIsAddedWholeOrNotAtAll)
{
    const std::string name = "__dynamic-0123";
    const auto add = [&](const std::string& fields) {
        // The file brings its own 'host' without fields beside the named class. Only the named
        // class may be taken from it, so the host that is already loaded has to stay in force.
        folder.write("dynamic.xsd",
                     schemaOf(classOf("host", "tavel_mark_object") + classOf(name, "tavel_mark_object_base", fields)));
        client->loadSchemaUnderName(folder / "dynamic.xsd", name);
    };
    load();
    EXPECT_THAT(refusalOf([&] { add(fieldOf("x", "nobody")); }), HasSubstr("nobody"));
    // The same name with two different types is refused, whereas 'name' given twice as a string is
    // accepted further down.
    EXPECT_THAT(refusalOf([&] { add(fieldOf("x", "num") + fieldOf("x", "bool")); }), HasSubstr("'x' twice"));
    EXPECT_FALSE(client->hasClass(name));

    // This reuses the name of the two failed attempts, so it would fail if either had left a part
    // of the class behind. A field of a dynamic class may also start with a digit.
    add(fieldOf("1st", "num") + fieldOf("parent", "host") + fieldOf("name", "string") + fieldOf("name", "string"));
    const auto row = client->createBlankObject(name);
    row->setFieldValue("1st", "7");
    // The backslash leads into an owned object. The blank row has no parent yet, so setting the
    // site also creates the host that holds it, as the dump shows.
    row->setFieldValue("parent\\site", "Oslo");
    row->setName("web1");
    EXPECT_EQ(show(row),
              R"({"@class":"__dynamic-0123","name":"web1","1st":"7","parent":{"@class":"host","site":"Oslo"}})");
}

TEST_F(Schema, ThatCannotBeWrittenFailsNamingTheFileAndTheCause)
{
    // The folder 'missing' does not exist in the temporary folder, so the file cannot be opened
    // for writing.
    const std::string path = folder / "missing/newZelSchema.xsd";
    try
    {
        CSchemaWriter().serialize(path);
        ADD_FAILURE() << "written";
    }
    catch (const CZelException& refusal)
    {
        // The details hold the bare path, while the debug message joins the path with the system's
        // reason.
        EXPECT_EQ(refusal.getErrorCode(), EZelExceptionCode::TemporaryFileFailed);
        EXPECT_EQ(refusal.getDetails(), path);
        EXPECT_THAT(refusal.getDebugMessage(), testing::AllOf(HasSubstr(path), HasSubstr("No such file or directory")));
    }
}

} // namespace
