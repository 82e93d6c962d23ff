#include "host/OutputQueue.h"

#include <gtest/gtest.h>

#include <malloc.h>

TEST(OutputQueue, CountsTheRoomThatItTakesWhateverTheLengthOfItsLines)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer's allocator keeps no count of its own";
#endif
    const auto allocated = [] { return ::mallinfo2().uordblks; };
    for (const size_t length : {size_t{100}, size_t{1000}, size_t{40} << 10, size_t{3} << 20})
    {
        const std::string text(length, 'x');
        const size_t before = allocated();
        COutputQueue queue;
        while (queue.bytes() < size_t{16} << 20)
            queue.push({"1", false, vxS_OK, nullptr, text}, true);
        while (queue.bytes() > size_t{8} << 20)
            queue.consume(queue.front().size());

        // Beside its lines, a thread keeps one spare chunk for the next queue.
        const size_t taken = allocated() - before;
        EXPECT_NEAR(queue.heldBytes(), taken, taken / 10 + (1 << 20)) << length;
    }
}
