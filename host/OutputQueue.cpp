#include "host/OutputQueue.h"

#include <string>
#include <utility>

namespace
{
/// Lines share a chunk, and so a write. The first chunk of a queue grows by doubling until it holds this much, and the
/// lines go on in chunks of this size: the bytes of a long reply are written once where they stay, where a chunk that
/// grew to hold it whole copied it about twice over, and a third time to give back what doubling left unused (47 MB
/// copied for a reply of 15 MiB).
constexpr size_t kChunkBytes = 64 << 10;
/// A chunk that is written serves as the next one of any client, unless it is larger than this.
constexpr size_t kKeptBytes = 1 << 20;

thread_local std::string t_spareBytes;
} // namespace

/// Writes a line into the last chunk, and on into new ones; counts what it adds to each.
class COutputQueue::Writer final : public wire::Output
{
public:
    Writer(COutputQueue& queue, bool isNotification)
        : Output(queue.m_chunks.back().bytes), m_queue(queue), m_isNotification(isNotification)
    {
        begin();
    }

    /// Counts what the last chunk holds now.
    void finish()
    {
        Chunk& chunk = m_queue.m_chunks.back();
        const size_t added = chunk.bytes.size() - m_sizeBefore;
        m_queue.m_bytes += added;
        m_queue.m_heldBytes = m_queue.m_heldBytes + chunk.bytes.capacity() - m_capacityBefore;
        if (m_isNotification)
        {
            chunk.notificationBytes += added;
            m_queue.m_notificationBytes += added;
        }
    }

private:
    std::string& next(std::string& full) override
    {
        if (full.capacity() < kChunkBytes)
        {
            full.reserve(2 * full.capacity());
            return full;
        }
        finish();
        std::string& bytes = m_queue.newChunk();
        begin();
        bytes.reserve(kChunkBytes);
        return bytes;
    }

    void begin()
    {
        const std::string& bytes = m_queue.m_chunks.back().bytes;
        m_sizeBefore = bytes.size();
        m_capacityBefore = bytes.capacity();
    }

    COutputQueue& m_queue;
    const bool m_isNotification;
    size_t m_sizeBefore = 0;
    size_t m_capacityBefore = 0;
};

void COutputQueue::push(const wire::Reply& reply, bool isNotification)
{
    const size_t chunks = m_chunks.size();
    const size_t bytes = m_bytes;
    const size_t notificationBytes = m_notificationBytes;
    const size_t heldBytes = m_heldBytes;
    const size_t lastSize = chunks == 0 ? 0 : m_chunks.back().bytes.size();
    const size_t lastNotificationBytes = chunks == 0 ? 0 : m_chunks.back().notificationBytes;
    const size_t lastCapacity = chunks == 0 ? 0 : m_chunks.back().bytes.capacity();

    if (m_chunks.empty())
        newChunk();
    Writer out(*this, isNotification);
    try
    {
        wire::write(reply, out);
    }
    catch (...)
    {
        // A reply whose rows are made as it is written may fail midway: the line is left out whole, and the queue is
        // as it was.
        m_chunks.resize(chunks);
        m_bytes = bytes;
        m_notificationBytes = notificationBytes;
        m_heldBytes = heldBytes;
        if (chunks != 0)
        {
            Chunk& last = m_chunks.back();
            last.bytes.resize(lastSize);
            last.notificationBytes = lastNotificationBytes;
            m_heldBytes += last.bytes.capacity() - lastCapacity;
        }
        throw;
    }
    out.finish();
}

std::string& COutputQueue::newChunk()
{
    m_chunks.push_back({std::exchange(t_spareBytes, {})});
    m_heldBytes += sizeof(Chunk) + m_chunks.back().bytes.capacity();
    return m_chunks.back().bytes;
}

void COutputQueue::consume(size_t bytes)
{
    m_bytes -= bytes;
    m_written += bytes;
    std::string& written = m_chunks.front().bytes;
    if (m_written < written.size())
        return;
    m_endedWithinLine = written.back() != '\n';
    m_notificationBytes -= m_chunks.front().notificationBytes;
    m_heldBytes -= sizeof(Chunk) + written.capacity();
    if (written.capacity() <= kKeptBytes)
    {
        written.clear();
        t_spareBytes.swap(written);
    }
    m_chunks.pop_front();
    m_written = 0;
}

bool COutputQueue::isWithinLine() const
{
    if (m_chunks.empty())
        return false;
    return m_written > 0 ? m_chunks.front().bytes[m_written - 1] != '\n' : m_endedWithinLine;
}

void COutputQueue::dropAllButRestOfLine(size_t maxBytes)
{
    std::string rest;
    if (isWithinLine())
    {
        size_t from = m_written;
        for (const Chunk& chunk : m_chunks)
        {
            const std::string_view bytes = std::string_view(chunk.bytes).substr(std::exchange(from, 0));
            const size_t end = bytes.find('\n');
            const std::string_view part = bytes.substr(0, end == bytes.npos ? bytes.size() : end + 1);
            if (rest.size() + part.size() > maxBytes)
            {
                rest.clear();
                break;
            }
            rest += part;
            if (end != bytes.npos)
                break;
        }
    }
    *this = {};
    if (!rest.empty())
    {
        m_bytes = rest.size();
        m_heldBytes = sizeof(Chunk) + rest.capacity();
        m_endedWithinLine = true;
        m_chunks.push_back({std::move(rest)});
    }
}
