#pragma once

#include "host/Wire.h"

#include <deque>

/// The lines that a client has not read yet.
class COutputQueue
{
public:
    /// What writing the reply throws leaves the queue as it was.
    void push(const wire::Reply& reply, bool isNotification);

    /// The next bytes to write; there must be some.
    std::string_view front() const { return std::string_view(m_chunks.front().bytes).substr(m_written); }
    void consume(size_t bytes);

    /// Keeps of what is not written only the rest of a line that is partly written, and that only if it is no longer
    /// than `maxBytes`: a client that reads on then finds the line whole.
    void dropAllButRestOfLine(size_t maxBytes);

    bool empty() const { return m_chunks.empty(); }
    /// What is not written yet.
    size_t bytes() const { return m_bytes; }
    size_t notificationBytes() const { return m_notificationBytes; }
    /// What the queue has allocated.
    size_t heldBytes() const { return m_heldBytes; }

private:
    class Writer;

    struct Chunk
    {
        std::string bytes;
        size_t notificationBytes = 0;
    };

    std::string& newChunk();
    /// Whether the client has read a part of the line that the first byte not written belongs to.
    bool isWithinLine() const;

    /// A line may run on from one chunk into the next.
    std::deque<Chunk> m_chunks;
    /// How much of the first chunk is written.
    size_t m_written = 0;
    /// The last chunk that was written whole ended within a line.
    bool m_endedWithinLine = false;
    size_t m_bytes = 0;
    size_t m_notificationBytes = 0;
    size_t m_heldBytes = 0;
};
