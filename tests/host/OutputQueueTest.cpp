/*
 * Checks the queue of lines waiting for a client against two independent measures: the bytes that
 * the wire writer makes of the same lines, and the memory that the allocator reports. Lines are
 * pushed, given out in pieces as a slow socket would take them, and then dropped or added to. At
 * each stage the counts of bytes and notification bytes must agree with what is really left, since
 * a count that drifts would never come back to zero.
 */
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
        // Read after the text is made, so that the difference counts the queue's memory and not
        // the text's.
        const size_t before = allocated();
        COutputQueue queue;
        while (queue.bytes() < size_t{16} << 20)
            queue.push({"1", false, vxS_OK, nullptr, text}, true);
        // Half is consumed again, so the count is also tested with memory that has been given
        // back. If 8 MiB are taken, the estimate may be off by about 1.8 MiB.
        while (queue.bytes() > size_t{8} << 20)
            queue.consume(queue.front().size());

        // Beside its lines, a thread keeps one spare chunk for the next queue.
        const size_t taken = allocated() - before;
        EXPECT_NEAR(queue.heldBytes(), taken, taken / 10 + (1 << 20)) << length;
    }
}

namespace
{

/// Lines of a few bytes to a few chunks, every other one a notification.
struct Lines
{
    std::vector<std::string> texts;
    std::string bytes;
    size_t notificationBytes = 0;

    // Each text repeats a letter of its own, so lines given out in the wrong order would show.
    explicit Lines(std::initializer_list<size_t> lengths)
    {
        for (const size_t length : lengths)
        {
            const size_t before = bytes.size();
            texts.emplace_back(length, static_cast<char>('a' + texts.size()));
            wire::write({"7", true, vxS_OK, nullptr, texts.back()}, bytes);
            // The size is read after the text was added, so an even size is an odd index: the
            // second line has size 2 here and index 1 in pushTo, which marks it as a notification
            // too.
            notificationBytes += texts.size() % 2 == 0 ? bytes.size() - before : 0;
        }
    }

    void pushTo(COutputQueue& queue) const
    {
        for (size_t line = 0; line < texts.size(); ++line)
            queue.push({"7", true, vxS_OK, nullptr, texts[line]}, line % 2 == 1);
    }
};

// Consumes at most the given number of bytes, in pieces of up to 1000, and stops early when the
// queue is empty.
std::string writeOut(COutputQueue& queue, size_t bytes)
{
    std::string written;
    while (!queue.empty() && written.size() < bytes)
    {
        const auto next = queue.front().substr(0, std::min<size_t>(bytes - written.size(), 1000));
        written += next;
        queue.consume(next.size());
    }
    return written;
}

} // namespace

TEST(OutputQueue, GivesOutItsLinesAsTheyWereWrittenAndCountsThemToTheEnd)
{
    const Lines lines{10, 70 << 10, 200 << 10, 5, 3 << 20, 64 << 10};
    COutputQueue queue;
    lines.pushTo(queue);
    EXPECT_EQ(queue.bytes(), lines.bytes.size());
    EXPECT_EQ(queue.notificationBytes(), lines.notificationBytes);

    EXPECT_EQ(writeOut(queue, lines.bytes.size()), lines.bytes);
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.bytes(), 0u);
    EXPECT_EQ(queue.notificationBytes(), 0u);
}

TEST(OutputQueue, KeepsOnlyTheRestOfALineThatTheClientHasBegunToRead)
{
    const Lines lines{10, 300 << 10, 5, 150 << 10};
    const size_t secondEnd = lines.bytes.find('\n', lines.bytes.find('\n') + 1) + 1;
    // Nothing is kept if no line has been begun, which holds at 0 and exactly at the end of the
    // second line. At 100 KiB, about 200 KiB of the second line are left: they fit into 1 MiB but
    // not into 100 KiB, and then go too. One byte before the end, the rest is just the newline,
    // which fits a bound of 1.
    const struct
    {
        size_t written, maxBytes;
        bool keepsRest;
    } cases[] = {{0, 1 << 20, false},           {5, 1 << 20, true},          {100 << 10, 1 << 20, true},
                 {100 << 10, 100 << 10, false}, {secondEnd, 1 << 20, false}, {secondEnd - 1, 1, true}};
    for (const auto& [written, maxBytes, keepsRest] : cases)
    {
        COutputQueue queue;
        lines.pushTo(queue);
        ASSERT_EQ(writeOut(queue, written), lines.bytes.substr(0, written));
        queue.dropAllButRestOfLine(maxBytes);

        // Searching from the last byte written finds the newline even if it was that byte.
        const size_t lineEnd = lines.bytes.find('\n', written == 0 ? 0 : written - 1) + 1;
        const std::string rest = keepsRest ? lines.bytes.substr(written, lineEnd - written) : "";
        EXPECT_EQ(queue.bytes(), rest.size()) << written;
        // The second line is a notification, yet its kept rest no longer counts as one.
        EXPECT_EQ(queue.notificationBytes(), 0u) << written;
        // Asks for one byte more than expected, so that a leftover would show.
        EXPECT_EQ(writeOut(queue, rest.size() + 1), rest) << written;
    }
}

namespace
{

/// Rows of a reply that fail after a number of them.
class FailingRows final : public krsource
{
public:
    FailingRows(size_t rowBytes, size_t rows) : m_rowBytes(rowBytes), m_rows(rows) {}

    bool next(krset& batch) override
    {
        // With 0 rows the first call throws; with 5, five batches of one row each come first.
        if (m_made++ == m_rows)
            throw std::runtime_error("a row cannot be made");
        batch.append({}, krobj_newtext(std::string(m_rowBytes, 'r')));
        return true;
    }

private:
    size_t m_rowBytes;
    size_t m_rows;
    size_t m_made = 0;
};

} // namespace

TEST(OutputQueue, LeavesOutWholeALineWhoseRowsFailAsItIsWritten)
{
    const Lines lines{10, 70 << 10, 5};
    // The queue is new, untouched, read into its second line, or emptied, as 71 KiB is more than
    // the lines hold. Five rows make 150 KiB, so much of the line has been written by the time it
    // fails.
    const struct
    {
        bool hasLines;
        size_t written, rows;
    } cases[] = {{false, 0, 0}, {false, 0, 5}, {true, 0, 1}, {true, 100, 0}, {true, 100, 5}, {true, 71 << 10, 5}};
    for (const auto& [hasLines, written, rows] : cases)
    {
        COutputQueue queue;
        if (hasLines)
            lines.pushTo(queue);
        const std::string before = writeOut(queue, written);
        const size_t bytes = queue.bytes();
        const size_t notificationBytes = queue.notificationBytes();

        const auto content = krobj_new();
        content->append("rows", krobj_newsource(std::make_unique<FailingRows>(30 << 10, rows)));
        EXPECT_THROW(queue.push({"8", false, vxS_OK, content.get(), {}}, true), std::runtime_error);
        EXPECT_EQ(queue.bytes(), bytes) << rows;
        EXPECT_EQ(queue.notificationBytes(), notificationBytes) << rows;

        // It goes on as though the line had never been begun, and accounts for all it holds to the end.
        lines.pushTo(queue);
        EXPECT_EQ(before + writeOut(queue, std::string::npos), (hasLines ? lines.bytes : "") + lines.bytes) << rows;
        EXPECT_EQ(queue.heldBytes(), 0u) << rows;
    }
}
