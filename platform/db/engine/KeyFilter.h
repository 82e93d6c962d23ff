#pragma once

#include <cstdint>
#include <vector>

namespace novix::engine
{

/// The hashes of a set of keys, in few bits each: it can answer for sure that a key was never added, and otherwise
/// only that it may have been. Nothing ever leaves it, so a key that goes from the set stays a "may be".
class KeyFilter
{
public:
    /// Room for `capacity` keys; more may be added, at a growing rate of false "may be"s.
    explicit KeyFilter(std::size_t capacity);

    std::size_t capacity() const { return m_capacity; }
    std::size_t size() const { return m_size; }

    void add(std::uint64_t hash);
    bool mayHave(std::uint64_t hash) const;

private:
    std::size_t m_capacity;
    std::size_t m_size = 0;
    std::vector<std::uint64_t> m_bits;
};

} // namespace novix::engine
