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
        m_chunks.push_back({std::exchange(t_spareBytes, {})});

    Chunk& chunk = m_chunks.back();
    const size_t before = chunk.bytes.size();
    wire::write(reply, chunk.bytes);
    const size_t added = chunk.bytes.size() - before;
    // A long reply leaves its chunk up to twice as large as it, and all clients' unread replies together are bounded
    // by their bytes. Such a chunk is not kept for the next reply anyway.
    if (chunk.bytes.capacity() > kKeptBytes && chunk.bytes.capacity() - chunk.bytes.size() > chunk.bytes.size() / 8)
        chunk.bytes.shrink_to_fit();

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
    if (std::string& written = m_chunks.front().bytes; written.capacity() <= kKeptBytes)
    {
        written.clear();
        t_spareBytes.swap(written);
    }
    m_chunks.pop_front();
    m_written = 0;
}
