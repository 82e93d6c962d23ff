#include "support/DaemonTest.h"

using testing::HasSubstr;

namespace
{

int codeOf(Client& client, const std::string& command)
{
    return client.call("plugin_command", Json::object({{"zel_command", command}, {"object_type", "__no_object_"}}))
        .code();
}

} // namespace

TEST(PluginCommands, AreTakenOnlyWholeAndDirectlyUnderTheRootOfTheirFile)
{
    constexpr char kBare[] = R"(<vxs:zel_command commandID="bare" handlerProgID="test.probe"/>)";
    const struct
    {
        std::string inside, trace;
        std::vector<std::pair<std::string, int>> codes;
    } cases[] = {
        // A definition is complete only when the next element, or the end of the root, is read.
        {kBare + std::string(R"(<vxs:zel_command commandID="last"/>)"),
         "CommandDefs::CommandDefsBuilder::backToParent invalid command 'vxs:zel_commands' definition",
         {{"bare", 0}, {"last", 2023}}},
        {R"(<vxs:zel_command commandID="first" handlerProgID="test.probe" argSchema=""/>)" + std::string(kBare),
         "CommandDefs::CommandDefsBuilder::addElement invalid command 'vxs:zel_command' definition",
         {{"first", 2023}, {"bare", 0}}},
        // An element with children ends the reading, and takes the definition before it along.
        {kBare + std::string(R"(<vxs:group><vxs:zel_command commandID="inner" handlerProgID="test.probe"/>)"
                             R"(</vxs:group><vxs:zel_command commandID="after" handlerProgID="test.probe"/>)"),
         "",
         {{"bare", 2023}, {"inner", 2023}, {"after", 2023}}}};

    const auto check = [](const std::string& file, const std::string& trace, const auto& codes) {
        Daemon daemon;
        daemon.addLibrary("frame_test_components");
        daemon.state().write("conf/zel_commands.xml", file);
        daemon.start();
        Client client(daemon);
        for (const auto& [command, code] : codes)
            EXPECT_EQ(codeOf(client, command), code) << file << "\n" << command;
        EXPECT_THAT(daemon.trace(), HasSubstr(trace)) << file;
    };
    for (const auto& [inside, trace, codes] : cases)
        check("<vxs:zel_commands>" + inside + "</vxs:zel_commands>", trace, codes);
    check("<vxs:commands>" + std::string(kBare) + "</vxs:commands>", "",
          std::vector<std::pair<std::string, int>>{{"bare", 2023}});
}
