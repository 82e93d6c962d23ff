#include "host/OutputQueue.h"

#include <string>
#include <utility>

namespace
{
/// Short lines share a chunk, and so a write.
constexpr size_t kChunkBytes = 64 << 10;
/// A chunk that is written serves as the next one of any client, unless a long reply made it larger than this.
constexpr size_t kKeptBytes = 1 << 20;

thread_local std::string t_spareBytes;
} // namespace

void COutputQueue::push(const wire::Reply& reply, bool isNotification)
{
    if (m_chunks.empty() || m_chunks.back().bytes.size() >= kChunkBytes)
    {
        m_chunks.push_back({std::exchange(t_spareBytes, {})});
        m_heldBytes += sizeof(Chunk) + m_chunks.back().bytes.capacity();
    }

    Chunk& chunk = m_chunks.back();
    const size_t before = chunk.bytes.size();
    const size_t capacityBefore = chunk.bytes.capacity();
    wire::write(reply, chunk.bytes);
    const size_t added = chunk.bytes.size() - before;
    // A chunk grows by doubling, and so may take twice the room of its lines: the one that is full gives back what they
    // do not need, as the bound counts what the queue takes.
    if (chunk.bytes.size() >= kChunkBytes && chunk.bytes.capacity() - chunk.bytes.size() > chunk.bytes.size() / 8)
        chunk.bytes.shrink_to_fit();
    m_heldBytes = m_heldBytes + chunk.bytes.capacity() - capacityBefore;

    m_bytes += added;
    if (isNotification)
    {
        chunk.notificationBytes += added;
        m_notificationBytes += added;
    }
}

void COutputQueue::consume(size_t bytes)
{
    m_bytes -= bytes;
    m_written += bytes;
    if (m_written < m_chunks.front().bytes.size())
        return;
    m_notificationBytes -= m_chunks.front().notificationBytes;
    m_heldBytes -= sizeof(Chunk) + m_chunks.front().bytes.capacity();
    if (std::string& written = m_chunks.front().bytes; written.capacity() <= kKeptBytes)
    {
        written.clear();
        t_spareBytes.swap(written);
    }
    m_chunks.pop_front();
    m_written = 0;
}

void COutputQueue::dropAllButRestOfLine(size_t maxBytes)
{
    std::string rest;
    if (m_written > 0)
    {
        const std::string_view written = m_chunks.front().bytes;
        const size_t end = written.find('\n', m_written - 1);
        if (end >= m_written && end - m_written < maxBytes)
            rest = written.substr(m_written, end + 1 - m_written);
    }
    *this = {};
    if (!rest.empty())
    {
        m_bytes = rest.size();
        m_heldBytes = sizeof(Chunk) + rest.capacity();
        m_chunks.push_back({std::move(rest)});
    }
}
