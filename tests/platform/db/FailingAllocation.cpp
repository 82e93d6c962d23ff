/*
 * Replaces the global operator new and delete so that a test can make one chosen allocation throw.
 * Throwing and nothrow forms of new both end in allocate(), which reads the globals that a
 * FailingAllocation sets when it is built and disarms when it goes. A Pause sets the number to 0
 * for its own lifetime and then puts it back.
 */
#include "FailingAllocation.h"

#include <cstdlib>
#include <new>
#include <utility>

// The program's own operator new counts every allocation, so that a test can fail any one of them; delete pairs with it
// whatever the sanitizers bring.

namespace
{

int g_failing = 0;
int g_made = 0;
bool g_hasFailed = false;

void* allocate(std::size_t size)
{
    // The count moves only while a number is set. With 3, the first two requests pass, the third
    // throws, and the fourth passes because the count is then 4.
    if (g_failing > 0 && ++g_made == g_failing)
    {
        g_hasFailed = true;
        throw std::bad_alloc();
    }
    // malloc may answer null for 0 bytes, which would look like exhausted memory here.
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

} // namespace

FailingAllocation::FailingAllocation(int number)
{
    g_failing = number;
    g_made = 0;
    g_hasFailed = false;
}

FailingAllocation::~FailingAllocation()
{
    g_failing = 0;
}

FailingAllocation::Pause::Pause() : failing(std::exchange(g_failing, 0)) {}

FailingAllocation::Pause::~Pause()
{
    g_failing = failing;
}

int FailingAllocation::made() const
{
    return g_made;
}

bool FailingAllocation::hasFailed() const
{
    return g_hasFailed;
}

void* operator new(std::size_t size)
{
    return allocate(size);
}

void* operator new[](std::size_t size)
{
    return allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
