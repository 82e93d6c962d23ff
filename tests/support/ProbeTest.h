#pragma once

#include "support/DaemonTest.h"

/// A daemon with the plug-in command "probe", which behaves as it is told (tests/server/frame/components).
class ProbeTest : public DaemonTest
{
protected:
    void configure() override
    {
        daemon.addLibrary("frame_test_components");
        daemon.state().write("conf/zel_commands.xml", R"(<vxs:zel_commands>
            <vxs:zel_command commandID="probe" handlerProgID="replaced.below"/>
            <vxs:zel_command commandID="probe" handlerProgID="test.probe" argSchema="host" replySchema="host"/>
            <vxs:zel_command commandID="incomplete"/>
            <vxs:zel_command commandID="orphan" handlerProgID="no.such.component"/>
            <vxs:zel_command commandID="any" handlerProgID="test.probe" argSchema="tavel_mark_object"/>
            <vxs:zel_command commandID="bare" handlerProgID="test.probe"/>
        </vxs:zel_commands>)");
    }

    static Json probeHost(const std::string& behaviour)
    {
        return Json::object(
            {{"@class", "host"}, {"@uid", vxCreateUid()}, {"name", behaviour}, {"comments", behaviour}});
    }

    static Json probe(const Json& host)
    {
        return Json::object({{"zel_command", "probe"}, {"object_type", "host"}, {"object", host}});
    }
};
