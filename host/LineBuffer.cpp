/*
 * Collects bytes in one string and hands out views into it. hasLine scans for the next line end,
 * and next relies on that scan, so each call of next needs a hasLine that answered true before it.
 * Served bytes are erased only by a later append or by dropServed, and either ends the views.
 */
#include "host/LineBuffer.h"

#include <algorithm>

namespace
{
/// A connection that once sent a long line does not keep the room for it.
constexpr size_t kKeptCapacity = 64 << 10;
} // namespace

void CLineBuffer::append(std::string_view bytes)
{
    if (m_start > 0)
    {
        m_bytes.erase(0, m_start);
        m_scanned -= m_start;
        m_start = 0;
        if (m_bytes.capacity() > kKeptCapacity)
            m_bytes.shrink_to_fit();
    }

    if (m_skipping)
    {
        const size_t end = bytes.find('\n');
        if (end == bytes.npos)
            return;
        bytes.remove_prefix(end + 1);
        m_skipping = false;
    }
    m_bytes += bytes;
}

bool CLineBuffer::hasLine()
{
    m_scanned = std::min(m_bytes.find('\n', m_scanned), m_bytes.size());
    return m_scanned < m_bytes.size() || m_scanned - m_start > m_maxLineBytes;
}

void CLineBuffer::dropServed()
{
    if (m_start == 0 || m_start < m_bytes.size())
        return;
    m_bytes.clear();
    m_scanned = m_start = 0;
    if (m_bytes.capacity() > kKeptCapacity)
        m_bytes.shrink_to_fit();
}

CLineBuffer::Line CLineBuffer::next()
{
    const auto text = std::string_view(m_bytes).substr(m_start, m_scanned - m_start);
    // No line end within reach means that the line is over the limit: with a limit of 4 and
    // "abcdef" held, next gives all six bytes as too long, and append then discards up to the next
    // line end.
    m_skipping = m_scanned == m_bytes.size();
    m_start = m_scanned = m_skipping ? m_scanned : m_scanned + 1;
    return {text, text.size() > m_maxLineBytes};
}
