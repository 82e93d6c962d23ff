#pragma once

#include "support/Client.h"
#include "support/Daemon.h"

#include <gmock/gmock.h>

/// A fixture with a running daemon on the shipped configuration.
class DaemonTest : public testing::Test
{
protected:
    /// Called before the daemon starts.
    virtual void configure() {}

    void SetUp() override
    {
        configure();
        daemon.start();
    }

    Daemon daemon;
};
