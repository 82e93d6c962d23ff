#pragma once

#include <string>
#include <string_view>

/// Cuts a stream of bytes into lines. Of one line it never holds much more than the longest allowed.
class CLineBuffer
{
public:
    struct Line
    {
        /// Without its line end; of a line that is too long, only its beginning. Valid until the next append.
        std::string_view text;
        bool isTooLong = false;
    };

    explicit CLineBuffer(size_t maxLineBytes) : m_maxLineBytes(maxLineBytes) {}

    void append(std::string_view bytes);

    /// How much it holds that next has not given.
    size_t bytes() const { return m_bytes.size() - m_start; }
    /// What it has allocated.
    size_t heldBytes() const { return m_bytes.capacity(); }

    /// Whether next has a line to give.
    bool hasLine();
    /// Whether there is a line end beyond that of the next line; hasLine must have answered true.
    bool hasSecondLine() const { return m_bytes.find('\n', m_scanned + 1) != std::string::npos; }

    /// A line that is too long is given as soon as that is plain, and the rest of it is skipped.
    Line next();
    /// Lets go of the room of the lines that next has given, once it has given all that there is: a connection that
    /// sent a long line does not hold it until it sends more.
    void dropServed();

private:
    size_t m_maxLineBytes;
    std::string m_bytes;
    /// Where the next line starts, and how far it is known to have no line end.
    size_t m_start = 0;
    size_t m_scanned = 0;
    bool m_skipping = false;
};
