#include "db/engine/KeyFilter.h"

#include <algorithm>

namespace novix::engine
{

namespace
{

// Ten bits and four probes a key: about one "may be" in a hundred for keys that were never added, at full capacity.
constexpr std::size_t kBitsPerKey = 10;
constexpr int kProbes = 4;

template <class Visit>
void forEachProbe(std::uint64_t hash, std::size_t bits, const Visit& visit)
{
    // Two halves of one hash make as many probes as needed, as independent as two hashes would.
    const auto low = static_cast<std::uint32_t>(hash);
    const auto step = static_cast<std::uint32_t>(hash >> 32) | 1;
    for (int i = 0; i < kProbes; ++i)
        if (!visit((low + static_cast<std::uint64_t>(i) * step) % bits))
            return;
}

} // namespace

KeyFilter::KeyFilter(std::size_t capacity)
    : m_capacity(std::max<std::size_t>(capacity, 1)), m_bits((m_capacity * kBitsPerKey + 63) / 64)
{}

void KeyFilter::add(std::uint64_t hash)
{
    ++m_size;
    forEachProbe(hash, m_bits.size() * 64, [&](std::uint64_t bit) {
        m_bits[bit / 64] |= std::uint64_t{1} << bit % 64;
        return true;
    });
}

bool KeyFilter::mayHave(std::uint64_t hash) const
{
    bool has = true;
    forEachProbe(hash, m_bits.size() * 64,
                 [&](std::uint64_t bit) { return has = (m_bits[bit / 64] >> bit % 64 & 1) != 0; });
    return has;
}

} // namespace novix::engine
