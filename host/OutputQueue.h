#pragma once

#include "host/Wire.h"

#include <deque>

/// The lines that a client has not read yet.
class COutputQueue
{
public:
    void push(const wire::Reply& reply, bool isNotification);

    /// The next bytes to write; there must be some.
    std::string_view front() const { return std::string_view(m_chunks.front().bytes).substr(m_written); }
    void consume(size_t bytes);

    bool empty() const { return m_chunks.empty(); }
    size_t bytes() const { return m_bytes; }
    size_t notificationBytes() const { return m_notificationBytes; }

private:
    struct Chunk
    {
        std::string bytes;
        size_t notificationBytes = 0;
    };

    std::deque<Chunk> m_chunks;
    /// How much of the first chunk is written.
    size_t m_written = 0;
    size_t m_bytes = 0;
    size_t m_notificationBytes = 0;
};
