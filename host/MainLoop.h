#pragma once

#include "base/EventLoop.h"

/// Runs the loop until it is stopped. Memory that requests free is kept while the daemon is busy, and handed back once
/// it is idle: left alone, the allocator returns it after every large reply, and the next one pays for each page anew.
void runMainLoop(CEventLoop& loop);
