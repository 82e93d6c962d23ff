#include "base/RecordSet.h"

#include <algorithm>

namespace
{

template <class Members>
auto* findMember(Members& members, std::string_view name)
{
    const auto found = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.name == name; });
    return found == members.end() ? nullptr : &*found;
}

/// The memory of the sets that a thread freed lately, each holding the address of the next.
struct FreeSets
{
    static constexpr size_t kMaxKept = 1 << 14;

    void* first = nullptr;
    size_t count = 0;
    /// Once the thread ends, sets that go after it go back to the allocator.
    bool isClosed = false;
};

// Every set made or freed reaches this. The library comes with the program, so the thread's copy lies at a fixed
// offset, and no call looks it up.
[[gnu::tls_model("initial-exec")]] thread_local FreeSets t_freeSets;

void* takeFirst(FreeSets& sets)
{
    void* memory = sets.first;
    sets.first = *static_cast<void**>(memory);
    --sets.count;
    return memory;
}

/// Gives the thread's kept memory back when the thread ends.
struct FreeSetsRelease
{
    ~FreeSetsRelease()
    {
        t_freeSets.isClosed = true;
        while (t_freeSets.first)
            ::operator delete(takeFirst(t_freeSets));
    }
};

} // namespace

void* krset::operator new(size_t size)
{
    return t_freeSets.first && size == sizeof(krset) ? takeFirst(t_freeSets) : ::operator new(size);
}

void krset::operator delete(void* memory, size_t size)
{
    FreeSets& sets = t_freeSets;
    if (sets.isClosed || sets.count == FreeSets::kMaxKept || size != sizeof(krset))
        return ::operator delete(memory);
    [[gnu::tls_model("initial-exec")]] static thread_local FreeSetsRelease t_release;
    *static_cast<void**>(memory) = sets.first;
    sets.first = memory;
    ++sets.count;
}

bool krset::isList() const
{
    if (!m_name.empty())
        return false;
    if (m_members.empty())
        return m_kind == Kind::List;
    return std::all_of(m_members.begin(), m_members.end(), [](const Member& member) { return member.name.empty(); });
}

CkrsetSP krset::get(std::string_view name) const
{
    const auto* member = findMember(m_members, name);
    return member ? member->value : nullptr;
}

void krset::set(std::string_view name, CkrsetSP value)
{
    if (auto* member = findMember(m_members, name))
        member->value = std::move(value);
    else
        append(name, std::move(value));
}

void krobj_destroy(krset* set)
{
    if (--set->m_holds == 0)
        delete set;
}

CkrsetSP krobj_new(std::string name)
{
    return vxMake<krset>(krset::Kind::Record, std::move(name));
}

CkrsetSP krobj_newtext(std::string text)
{
    return vxMake<krset>(krset::Kind::Text, std::move(text));
}

CkrsetSP krobj_newlist()
{
    return vxMake<krset>(krset::Kind::List, std::string());
}

CkrsetSP krobj_rcopy(const krset& set)
{
    auto copy = vxMake<krset>(set.m_kind, set.m_name);
    copy->m_opaque = set.m_opaque;
    copy->reserve(set.m_members.size());
    for (const auto& [name, value] : set.m_members)
        copy->append(name, krobj_rcopy(*value));
    return copy;
}

const std::string* krobj_get(const krset& set, std::string_view name)
{
    const auto* member = findMember(set.members(), name);
    return member && member->value->isText() ? &member->value->name() : nullptr;
}

const std::string& krobj_gettext(const krset& set, std::string_view name)
{
    static const std::string kAbsent;
    const std::string* text = krobj_get(set, name);
    return text ? *text : kAbsent;
}

CkrsetSP krobj_getobj(const krset& set, std::string_view name)
{
    return set.get(name);
}

void krobj_put(krset& set, std::string_view name, std::string text)
{
    set.set(name, krobj_newtext(std::move(text)));
}

void krobj_putopaque(krset& set, std::string_view name, void* handle)
{
    auto member = krobj_new();
    member->m_opaque = handle;
    set.set(name, std::move(member));
}

void* krobj_getopaque(const krset& set, std::string_view name)
{
    const auto member = set.get(name);
    return member ? member->m_opaque : nullptr;
}

bool obj_true(const krset& set, std::string_view name)
{
    return krobj_gettext(set, name) == "true";
}
