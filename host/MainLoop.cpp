#include "host/MainLoop.h"

#include <asio/io_context.hpp>

#include <malloc.h>

namespace
{

constexpr unsigned kIdleMs = 1000;
constexpr int kKeptBytes = 256 << 20;
/// Larger blocks are mapped and unmapped one by one; the allocator allows no higher limit.
constexpr int kLargestKeptBlock = 32 << 20;

/// Runs the loop for kIdleMs, and answers whether it had anything else to do than to notice that.
bool wasBusyForAWhile(CEventLoop& loop)
{
    constexpr size_t kHandlersOfADelayedJob = 2;
    const auto isOver = std::make_shared<bool>(false);
    loop.schedule(kIdleMs, [isOver] { *isOver = true; });

    size_t handlers = 0;
    while (!*isOver && loop.context().run_one())
        ++handlers;
    return handlers > kHandlersOfADelayedJob;
}

} // namespace

void runMainLoop(CEventLoop& loop)
{
    ::mallopt(M_TRIM_THRESHOLD, kKeptBytes);
    ::mallopt(M_MMAP_THRESHOLD, kLargestKeptBlock);
    while (loop.context().run_one())
    {
        while (wasBusyForAWhile(loop))
            ;
        ::malloc_trim(0);
    }
}
