/*
 * Checks the server's configuration manager against real files in a temporary folder. A test
 * writes query, feature or schema files, calls start, which merges the schema, loads it into a new
 * client and initialises a new manager, and then questions that manager or the error text it
 * printed. Starting again on the same folder plays a server restart: the files persist, while the
 * client, the dispatcher and the manager are new. Later tests follow dynamic classes, which the
 * manager names after their fields, adds to the schema file and tracks for each connected client.
 */
#include "CZelServerConfigManager.h"

#include "CZelClientConnectionStateDispatcher.h"
#include "IZelOSMObjectHandler.h"
#include "base/Md5.h"
#include "base/MemberNames.h"
#include "base/ScopeExit.h"
#include "framework/Client.h"
#include "framework/Configuration.h"
#include "support/SchemaText.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

using namespace vxzelserver;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Property;
using testing::Throws;
using vxzel::CZelException;
using vxzel::EZelExceptionCode;

namespace
{

// The path is relative to the temporary folder. The tests also look for it in error texts, to see
// that a complaint names the file at fault.
constexpr char kQueryFile[] = "conf/zel_query_manager.xml";
// A start fails unless both entries are set and the class name has the 'vxo:' prefix. Tests with
// another subject append this so that the start gets past those checks.
constexpr char kDefaults[] =
    "<Defaults><ClassName>vxo:default_static_scheme</ClassName><ResultSet>name</ResultSet></Defaults>";

/// Plays the add-on, of which the manager needs only the framework client.
struct FrameworkWithClient : vxatlCComObjectRootEx<IZelFramework>
{
    // The call succeeds even when the client is null, so the manager has to check the pointer as
    // well as the status.
    vxStatus getZelClient(vxzel::IZelClientSP& out) override
    {
        out = client;
        return vxS_OK;
    }

    // The remaining getters report that they are not implemented, so a manager that came to depend
    // on one of them would get an error.
    vxStatus getEnvironment(T_env*&) override { return vxE_NOTIMPL; }
    vxStatus getObjectStorageManager(IZelObjectStorageManagerSP&) override { return vxE_NOTIMPL; }
    vxStatus getQueryManager(IZelQueryManagerSP&) override { return vxE_NOTIMPL; }
    vxStatus getNotificationManager(IZelServerNotificationManagerSP&) override { return vxE_NOTIMPL; }
    vxStatus getServerConfigManager(IZelServerConfigManagerSP&) override { return vxE_NOTIMPL; }
    vxStatus getSessionsChannelsManager(IZelSessionsChannelsManagerSP&) override { return vxE_NOTIMPL; }
    vxStatus getRulebaseStorageManager(IZelRulebaseStorageManagerSP&) override { return vxE_NOTIMPL; }
    vxStatus getTransactionManager(IZelTransactionManagerSP&) override { return vxE_NOTIMPL; }

    // Every framework object creates its own client, so no classes carry over from one start to
    // the next except through the files.
    vxzel::IZelClientSP client = vxzel::vxzelCreateClient();
};

// Matches a callable that throws a CZelException with the given code; another exception type, or
// none, does not match.
auto throwsCode(EZelExceptionCode code)
{
    return Throws<CZelException>(Property(&CZelException::getErrorCode, code));
}

// The sections are inserted as they are, without escaping, so a test can also pass broken XML such
// as an unclosed element.
std::string queryFile(const std::string& sections)
{
    return "<root>" + sections + "</root>";
}

// Each call makes a section of its own, so joining two calls also tests that several sections are
// read as one list.
std::string alias(const std::string& name, const std::string& value)
{
    return "<ResultSetAliases><alias><name>" + name + "</name><value>" + value + "</value></alias></ResultSetAliases>";
}

// The tables argument is raw XML placed after the expression, which lets a test mix other elements
// among the table names.
std::string query(const std::string& id, const std::string& text, const std::string& tables = "")
{
    return "<QueryDefinitions><query><name>" + id + "</name><expression>" + text + "</expression>" + tables +
           "</query></QueryDefinitions>";
}

// The nillable attribute is part of what a dynamic class is named after, so it appears in the
// expected names as 'nillable_true'.
CZelFlatObjectFieldPropsSP field(const std::string& name, const std::string& type)
{
    auto props = vxMake<CZelFlatObjectFieldProps>();
    props->addAttribute("name", name);
    props->addAttribute("type", type);
    props->addAttribute("nillable", "true");
    return props;
}

// Keeps the order of the columns, since the tests compare it too.
std::vector<std::string> columnsOf(const std::vector<CZelResultSetElement>& resultSet)
{
    std::vector<std::string> names;
    for (const auto& element : resultSet)
        names.push_back(element.getZelFlatName());
    return names;
}

class ConfigManager : public testing::Test
{
protected:
    // The folder has to be set before start, because mergeConfFiles is not told where to look.
    ConfigManager()
    {
        state.copyShippedConfiguration();
        vxzelutils::setConfigurationFolder(state / "conf");
    }

    /// Starts a manager on the files as they are now. The merged schema serves untransformed.
    vxStatus start()
    {
        // The merge runs at every start, so class files that a test writes between two starts are
        // taken into account.
        EXPECT_TRUE(vxzelutils::mergeConfFiles(""));
        // The copy is made only when no schema is there. Overwriting an existing one would drop
        // the dynamic classes that an earlier start added to it.
        if (!state.has("conf/newZelSchema.xsd"))
            state.write("conf/newZelSchema.xsd", state.read("conf/newZelSchemaBeforeTransform.xsd"));

        const auto framework = vxMake<FrameworkWithClient>();
        // The classes have to be in the client before init, which looks up handlers and default
        // classes among them.
        framework->client->loadSchema(state / "conf/newZelSchema.xsd");
        // The dispatcher is kept as a member because connect announces clients through it later. A
        // second start replaces it, so clients have to be connected anew.
        dispatcher = vxMake<CZelClientConnectionStateDispatcher>();
        manager = vxMake<CZelServerConfigManager>(framework, "");
        return manager->init(*dispatcher);
    }

    /// What a failing start tells the user.
    std::string startAndExpectFailure()
    {
        // The check on the result does not end the function when it fails, so the capture that
        // begins here is still closed by the last line.
        testing::internal::CaptureStderr();
        EXPECT_EQ(start(), vxE_FAIL);
        return testing::internal::GetCapturedStderr();
    }

    CkrsetSP connect(const std::string& session)
    {
        auto clientSet = krobj_new();
        // The session id goes into the set before the notification, so that listeners can tell the
        // clients apart.
        krobj_put(*clientSet, g_szNOVI_SESSION_ID, session);
        dispatcher->notifyClientConnected(clientSet);
        return clientSet;
    }

    std::vector<std::string> columnsWithDefaults(const std::string& expression) const
    {
        // The list starts empty, so the result consists of the columns of the expression and the
        // defaults added to them.
        std::vector<CZelResultSetElement> resultSet;
        manager->parseResultSetWithDefaults(expression, resultSet);
        return columnsOf(resultSet);
    }

    // Members are destroyed in reverse order, so the folder outlives the manager and the
    // dispatcher that are declared after it.
    TempFolder state;
    CZelClientConnectionStateDispatcherSP dispatcher;
    vxatlCComPtr<CZelServerConfigManager> manager;
};

TEST_F(ConfigManager, ReadsQueriesFromEverySectionAndNothingOutside)
{
    // The first query lies in a section nested in a group, the second in a section directly under
    // the root. 'stray' is a complete query but stands in no QueryDefinitions section, so it must
    // not be found. The blanks around the name and the expression are trimmed, and the note
    // between the two tables is passed over.
    state.write(kQueryFile, queryFile("<Version>anything</Version><group>" +
                                      query("\n  first\n", " SELECT a FROM t ",
                                            "<noviTable>t</noviTable><note><x/></note><noviTable>u</noviTable>") +
                                      "</group><query><name>stray</name><expression>e</expression></query>" +
                                      query("second", "SELECT b FROM t") + kDefaults));
    ASSERT_EQ(start(), vxS_OK);

    EXPECT_EQ(manager->getQueryString("first"), "SELECT a FROM t");
    EXPECT_THAT(manager->getQueryTables("first"), ElementsAre("t", "u"));
    EXPECT_THAT(manager->getQueryTables("second"), IsEmpty());
    EXPECT_THAT([&] { manager->getQueryString("stray"); }, throwsCode(EZelExceptionCode::EntryNotFound));
}

TEST_F(ConfigManager, AppendsAliasesAndThenTheMissingDefaults)
{
    // The second ResultSet replaces the first. In the alias 'where' the word 'later' stays a
    // column, because the alias of that name is defined only afterwards; 'all' comes after 'where'
    // and so does expand it.
    state.write(kQueryFile,
                queryFile("<Defaults><ClassName>vxo:host</ClassName><ResultSet>replaced</ResultSet>"
                          "<ResultSet>where, name</ResultSet></Defaults>" +
                          alias("where", "site, later") + alias("later", "address") + alias("all", "where, rank:int")));
    ASSERT_EQ(start(), vxS_OK);

    // Plain columns come before those of aliases: 'where, name' gives 'name' first and then 'site'
    // and 'later'.
    EXPECT_THAT(columnsOf(manager->getDefaultResultSet()), ElementsAre("name", "site", "later"));
    // 'comments' is the only plain column and leads. The alias 'all' adds 'rank' and then, through
    // 'where', 'site' and 'later'. Of the defaults only 'name' is still missing and is appended.
    EXPECT_THAT(columnsWithDefaults("all, comments"), ElementsAre("comments", "rank", "site", "later", "name"));
    // An alias applies only to a bare name. 'where as x' is a column renamed to 'x', and the 'all'
    // at the end of a path is a field of location.
    EXPECT_THAT(columnsWithDefaults("where as x, location\\all"), ElementsAre("x", "all", "name", "site", "later"));
    // An empty expression stays empty and does not receive the defaults.
    EXPECT_THAT(columnsWithDefaults(""), IsEmpty());
    for (const char* faulty : {"name,,", "name #("})
        EXPECT_THAT([&] { columnsWithDefaults(faulty); }, throwsCode(EZelExceptionCode::ResultSetSyntax)) << faulty;
}

TEST_F(ConfigManager, SaysWhatIsWrongWithTheQueryFile)
{
    // Faults in queries and aliases come with valid defaults, so that the complaint can only be
    // about the section under test. An expression of one blank counts as empty, and an alias value
    // is parsed at the start, not at its first use.
    const struct
    {
        std::string sections, complaint;
    } cases[] = {
        {query("q", "a") + query("q", "b") + kDefaults, "Entry name: q entry expression: b entry already exist!"},
        {query("q", " ") + kDefaults, "Entry name: q entry expression: empty!"},
        {alias("a", "x") + alias("a", "y") + kDefaults, "Entry name: a Entry already exist!"},
        {alias("", "x") + kDefaults, "Entry name: empty!"},
        {alias("a", "x,,") + kDefaults, "Error parsing result set"},
        {"<Defaults><ClassName>vxo:host</ClassName></Defaults>", "not set: Default Result Set"},
        {"<Defaults><ResultSet>name</ResultSet></Defaults>", "not set: Default Static Schema"},
        {"<Defaults><ClassName>host</ClassName><ResultSet>name</ResultSet></Defaults>", "VXO NameSpace"},
        {"<Defaults>", "Malformed XML"}};
    for (const auto& [sections, complaint] : cases)
    {
        // The file is overwritten in each round, so every start sees a single fault.
        state.write(kQueryFile, queryFile(sections));
        EXPECT_THAT(startAndExpectFailure(), AllOf(HasSubstr(kQueryFile), HasSubstr(complaint)));
    }

    // A missing query file is reported through the mandatory entries that nobody has set.
    std::filesystem::remove(state / kQueryFile);
    EXPECT_THAT(startAndExpectFailure(), HasSubstr("Mandatory fields are not set"));
}

TEST_F(ConfigManager, RefusesToStartWithoutAFrameworkClient)
{
    const auto framework = vxMake<FrameworkWithClient>();
    // getZelClient now returns success together with a null client.
    framework->client = nullptr;
    manager = vxMake<CZelServerConfigManager>(framework, "");
    testing::internal::CaptureStderr();
    EXPECT_EQ(manager->init(*vxMake<CZelClientConnectionStateDispatcher>()), vxE_FAIL);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("Could not extract ZEL Client"));
}

TEST_F(ConfigManager, TakesTheFirstPluginQueryFileWithTheLatestVersion)
{
    // The owner's name serves as the text of the query 'owner', so asking for that query tells
    // which file was chosen.
    const auto copyOf = [](const std::string& owner, const std::string& version) {
        return queryFile(query("owner", owner) + kDefaults + version);
    };
    // This version is later than that of any plugin below, yet plugin b is expected to win over
    // it. The file in conf serves only while no plugin offers a usable version.
    state.write(kQueryFile, copyOf("conf", "<Version>2099-01-01</Version>"));

    // The plugins add up from row to row. Plugin a has no version and is passed over. For c the
    // first Version counts, which is older than b's. For d, 02:00 at +02:00 is midnight UTC, the
    // same moment as b's, and the first one found keeps its place. The file of e is malformed and
    // skipped despite its late date. The version of f is nested and padded with blanks, but one
    // second later, so it wins.
    const struct
    {
        std::string plugin, version, chosen;
    } installations[] = {{"a", "", "conf"},
                         {"b", "<Version>2026-03-01</Version>", "b"},
                         {"c", "<Version>2026-02-01</Version><Version>2098-01-01</Version>", "b"},
                         {"d", "<Version>2026-03-01T02:00:00+02:00</Version>", "b"},
                         {"e", "<Version>2098-01-01</Version><unclosed>", "b"},
                         {"f", "<about><Version> 2026-03-01T00:00:01 </Version></about>", "f"}};
    for (const auto& [plugin, version, chosen] : installations)
    {
        state.write("conf/plugins/" + plugin + "/zel_query_manager.xml", copyOf(plugin, version));
        ASSERT_EQ(start(), vxS_OK);
        EXPECT_EQ(manager->getQueryString("owner"), chosen) << "after installing " << plugin;
    }

    // A version that is not a date stops the start, unlike a missing version or a malformed file,
    // which merely rule the plugin out.
    state.write("conf/plugins/g/zel_query_manager.xml", copyOf("g", "<Version>1.2</Version>"));
    EXPECT_THAT(startAndExpectFailure(), AllOf(HasSubstr("plugins/g/zel_query_manager.xml"), HasSubstr("'1.2'")));
}

TEST_F(ConfigManager, EnablesThePluginsFeaturesBeforeItReadsResultSets)
{
    // The plugin element is never closed, so the file is malformed. Its feature does not count,
    // but the start goes on.
    state.write("conf/plugins/a/features.xml", "<plugin><feature>broken</feature>");
    // The blanks around 'ranks' are trimmed. 'outside' is not within a plugin element and so
    // enables nothing.
    state.write("conf/plugins/b/features.xml",
                "<plugins><plugin><feature> ranks </feature></plugin><feature>outside</feature></plugins>");
    // A part in brackets stays only if its condition names an enabled feature. With 'ranks'
    // enabled the alias becomes 'name, rank'; neither 'broken' nor 'outside' counts, so 'site' is
    // dropped. The features must be known before the alias is read, or 'rank' would be lost as
    // well.
    state.write(kQueryFile, queryFile(alias("all", "name #(ranks)[, rank] #(broken|outside)[, site]") + kDefaults));
    ASSERT_EQ(start(), vxS_OK);
    EXPECT_THAT(columnsWithDefaults("all"), ElementsAre("name", "rank"));

    // This file is well formed but its feature has no name, and that ends the start with an error.
    state.write("conf/plugins/c/features.xml", "<plugin><feature/></plugin>");
    EXPECT_THAT(startAndExpectFailure(),
                AllOf(HasSubstr("plugins/c/features.xml"), HasSubstr("Incorrectly formed XML file")));
}

/// Classes view0, view1, ... that show `host`; a 'D' marks one as the default, an 'N' does not.
std::string viewsOfHost(std::string_view marks)
{
    std::string classes;
    // An 'N' writes '1', which XML Schema would also read as true for a boolean. The manager is
    // expected to accept only the literal 'true' as a mark.
    for (size_t i = 0; i < marks.size(); ++i)
        classes += classOf("view" + std::to_string(i), "tavel_mark_object", "",
                           std::string("vxs:primaryNoviClassName='host' ") +
                               "vxs:defClassItf=" + (marks[i] == 'D' ? "'true'" : "'1'"));
    return classes;
}

TEST_F(ConfigManager, FindsHandlersAndDefaultClassesInTheSchema)
{
    constexpr char kHandler[] = "{0A1B2C3D-0000-0000-0000-00000000ABCD}";
    // A single view is the default even without a mark. With several, the marked one is chosen
    // wherever it stands: 'NNND' gives view3.
    const std::pair<const char*, const char*> cases[] = {
        {"N", "view0"}, {"D", "view0"}, {"ND", "view1"}, {"DN", "view0"}, {"NNND", "view3"}};
    for (const auto& [marks, expected] : cases)
    {
        state.write("conf/schema/views.xsd",
                    schemaOf(viewsOfHost(marks) +
                             classOf("own", "tavel_mark_object", "", std::string("vxs:handlerID='") + kHandler + "'")));
        ASSERT_EQ(start(), vxS_OK);
        std::string defaultClass;
        EXPECT_EQ(manager->getDefaultClassName("host", defaultClass), vxS_OK);
        // No class shows host_group, so the call fails. It must also leave its output alone, since
        // the next line still expects the answer for 'host' there.
        EXPECT_EQ(manager->getDefaultClassName("host_group", defaultClass), vxE_FAIL);
        EXPECT_EQ(defaultClass, expected) << marks;
    }

    tag_vxGUID handler;
    // The manager of the last round answers here. A class without a handlerID of its own, such as
    // 'host', gets the default handler.
    manager->getHandlerId("own", handler);
    EXPECT_EQ(handler, vxGuid(kHandler));
    manager->getHandlerId("host", handler);
    EXPECT_EQ(handler, CLSID_ZelDefaultObjectHandler);
}

TEST_F(ConfigManager, SaysWhatIsWrongWithTheSchema)
{
    // Several views of one class need exactly one default: 'NN' has none and 'DNDD' has three.
    // 'lonely' is marked as a default but names no class that it would show, and '{42}' is not a
    // GUID.
    const struct
    {
        std::string classes, complaint;
    } cases[] = {
        {viewsOfHost("NN"), "no 'defClassItf=true'  Class name is: host"},
        {viewsOfHost("DNDD"), "for the same 'noviPrimaryClassName' Class name is: host"},
        {classOf("lonely", "tavel_mark_object", "", "vxs:defClassItf='true'"), "'lonely'"},
        {classOf("own", "tavel_mark_object", "", "vxs:handlerID='{42}'"), "'own': Class Id in handler id is illegal"}};
    for (const auto& [classes, complaint] : cases)
    {
        state.write("conf/schema/views.xsd", schemaOf(classes));
        EXPECT_THAT(startAndExpectFailure(), HasSubstr(complaint));
    }
}

TEST_F(ConfigManager, NamesADynamicClassAfterItsSetOfFields)
{
    ASSERT_EQ(start(), vxS_OK);
    const auto details = field("details", "vxo:string");
    const auto params = vxMake<CZelFlatObjectFieldProps>();
    params->addAttribute("name", "params");
    // The type is still missing at this point, so the field is refused; the same object is
    // completed below and used again.
    EXPECT_THAT([&] { manager->getDynamicSchemaName({params}); }, throwsCode(EZelExceptionCode::MissingTypeAttribute));
    params->addAttribute("type", "vxo:objref");
    params->addAttribute("minOccurs", "0");
    params->addAttribute("maxOccurs", "unbounded");
    params->addAttribute("vxs:ordered", "true");
    // An attribute that is already set cannot be given a second value.
    EXPECT_THAT([&] { params->addAttribute("type", "vxo:num"); }, throwsCode(EZelExceptionCode::IllegalArgument));

    // The text under the digest is in a fixed order: 'details' before 'params', and maxOccurs
    // before minOccurs although it was added later. The colon of a type becomes a dot, and
    // vxs:ordered is left out.
    const auto expected = "__dynamic-" + vx_md5_sig_create("details_vxo.string_nillable_true-"
                                                           "params_vxo.objref_maxOccurs_unbounded_minOccurs_0");
    // Neither the order of the fields nor an equal field given twice changes the name, because it
    // stands for a set.
    EXPECT_EQ(manager->getDynamicSchemaName({params, details, field("details", "vxo:string")}), expected);
    EXPECT_EQ(manager->getDynamicSchemaName({details, params}), expected);

    // Alone, the forged field would spell the same name as these two.
    manager->getDynamicSchemaName({details, field("rank", "vxo:num")});
    // Parts of a field are joined by '_' and fields by '-'. This name followed by its type and
    // nillable reads 'details_vxo.string_nillable_true-rank_vxo.num_nillable_true', just like the
    // fields 'details' and 'rank' together, so the digest could not tell them apart.
    const auto forged = field("details_vxo.string_nillable_true-rank", "vxo:num");
    EXPECT_THAT([&] { manager->getDynamicSchemaName({forged}); }, throwsCode(EZelExceptionCode::IllegalResultSet));
}

TEST_F(ConfigManager, GivesADynamicSchemaExactlyTheTypesThatItNeeds)
{
    // 'tree' and 'branch' refer to each other and 'branch' also to itself, so collecting the types
    // has to stop at those already visited. 'shade' is reached through 'leaves', and 'colour' only
    // as the base of 'shade'.
    state.write(
        "conf/schema/tree.xsd",
        schemaOf("<xs:simpleType name='colour'><xs:restriction base='vxo:string'/></xs:simpleType>"
                 "<xs:simpleType name='shade'><xs:restriction base='vxo:colour'/></xs:simpleType>" +
                 classOf("tree", "tavel_mark_object", "<xs:element name='top' type='vxo:branch' nillable='true'/>") +
                 classOf("branch", "tavel_mark_object",
                         "<xs:element name='next' type='vxo:branch' nillable='true'/>"
                         "<xs:element name='graft' type='vxo:tree' nillable='true'/>"
                         "<xs:element name='leaves' type='vxo:shade' nillable='true'/>")));
    ASSERT_EQ(start(), vxS_OK);
    // Both fields have the type 'tree', which may still appear only once in the schema.
    const auto name = manager->getDynamicSchemaName({field("a", "vxo:tree"), field("b", "vxo:tree")});
    // A class made later must not slip into the schema of the earlier one.
    manager->getDynamicSchemaName({field("later", "vxo:location")});

    std::string text;
    manager->getDynamicSchema(name, text);
    std::vector<std::string> types;
    for (const auto& type : vxzel::parseXml(text).children)
        types.push_back(type.getAttribute("name"));
    // The schema opens with the basic types. As many entries as that file has are removed, which
    // leaves the types added for this class.
    types.erase(types.begin(), types.begin() + vxzel::parseXml(state.read("conf/basic_types.xsd")).children.size());
    // A base precedes the type that restricts it, and the dynamic class closes the list after
    // everything it uses.
    EXPECT_THAT(types, ElementsAre("colour", "shade", "branch", "tree", name));

    state.write("alone.xsd", text);
    // A new client that knows no other classes can load the text, so nothing it refers to is
    // missing.
    EXPECT_NO_THROW(vxzel::vxzelCreateClient()->loadSchema(state / "alone.xsd"));
}

TEST_F(ConfigManager, OwesADynamicSchemaToTheClientsThatWereConnectedWhenItWasMade)
{
    ASSERT_EQ(start(), vxS_OK);
    // Both clients are connected before the class exists, so each of them still has to be sent its
    // schema.
    const auto first = connect("1"), second = connect("2");
    const auto name = manager->getDynamicSchemaName({field("a", "vxo:num")});

    // A client that connects after the class was made counts as having it, and so does every
    // client for a shipped class such as 'host'.
    EXPECT_TRUE(manager->isSchemaOnClient(connect("3"), name));
    EXPECT_TRUE(manager->isSchemaOnClient(first, "host"));
    EXPECT_FALSE(manager->isSchemaOnClient(first, name));

    // This settles the debt for one client only; the second still lacks the schema. Settling it
    // twice is an error, as nothing is owed any more.
    manager->setSchemaOnClient(first, name);
    EXPECT_TRUE(manager->isSchemaOnClient(first, name));
    EXPECT_FALSE(manager->isSchemaOnClient(second, name));
    EXPECT_THAT([&] { manager->setSchemaOnClient(first, name); }, throwsCode(EZelExceptionCode::IllegalState));
}

TEST_F(ConfigManager, MakesADynamicClassOnceAcrossRestarts)
{
    ASSERT_EQ(start(), vxS_OK);
    const auto name = manager->getDynamicSchemaName({field("a", "vxo:num")});
    const auto digest = manager->getSchemaMD5();
    // The digest covers the schema file as it is on disk after the dynamic class was added.
    EXPECT_EQ(digest, vx_md5_sig_create(state.read("conf/newZelSchema.xsd")));

    // The new manager has only the files to go by, and start leaves the grown schema in place.
    ASSERT_EQ(start(), vxS_OK);
    // The client connects before the name is requested. If the class were made anew, this client
    // would be owed its schema and the check below would fail.
    const auto client = connect("1");
    EXPECT_EQ(manager->getDynamicSchemaName({field("a", "vxo:num")}), name);
    EXPECT_EQ(manager->getSchemaMD5(), digest);
    EXPECT_TRUE(manager->isSchemaOnClient(client, name));
    std::string text;
    // The separate schema text is there only for classes made since this start; the class from the
    // earlier run has no entry.
    EXPECT_THAT([&] { manager->getDynamicSchema(name, text); }, throwsCode(EZelExceptionCode::EntryNotFound));
}

TEST_F(ConfigManager, MakesADynamicClassAtTheNextAttemptWhenTheDiskWasFull)
{
    ASSERT_EQ(start(), vxS_OK);
    // Connected before the failed attempt, this client shows at the end whether the later success
    // still counts it as owed.
    const auto client = connect("1");
    const auto schema = state.read("conf/newZelSchema.xsd");
    {
        // There is room for the class's own small file, but not for the grown schema.
        rlimit usual{};
        getrlimit(RLIMIT_FSIZE, &usual);
        // The limit applies to each file. At the present size of the schema, a file that has grown
        // by one class no longer fits. The hard limit is kept, because an unprivileged process
        // could not raise it again.
        const rlimit full{schema.size(), usual.rlim_max};
        // Writing beyond the limit also raises SIGXFSZ, which would end the process by default.
        // Once it is ignored, the write fails with an ordinary error instead.
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &full);
        // The limit and the signal handler belong to the whole process, so they are restored on
        // every way out of the block; later writes would otherwise fail too.
        const ScopeExit restore([&] {
            setrlimit(RLIMIT_FSIZE, &usual);
            std::signal(SIGXFSZ, handler);
        });
        EXPECT_THAT([&] { manager->getDynamicSchemaName({field("a", "vxo:num")}); },
                    Throws<CZelException>(
                        AllOf(Property(&CZelException::getErrorCode, EZelExceptionCode::TemporaryFileFailed),
                              Property(&CZelException::getDetails, testing::EndsWith("conf/newZelSchema.xsd")),
                              Property(&CZelException::getDebugMessage, HasSubstr("File too large")))));
    }
    // The failed write must not have touched the existing schema, not even by cutting it short.
    EXPECT_EQ(state.read("conf/newZelSchema.xsd"), schema);

    // The same request now succeeds under the usual limit, so the failed attempt cannot have
    // recorded the class as made.
    const auto name = manager->getDynamicSchemaName({field("a", "vxo:num")});
    EXPECT_THAT(state.read("conf/newZelSchema.xsd"), HasSubstr(name));
    EXPECT_FALSE(manager->isSchemaOnClient(client, name));
}

} // namespace
