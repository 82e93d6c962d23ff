#include "base/RecordSet.h"

#include <algorithm>
#include <limits>
#include <new>

namespace
{

template <class Members>
auto* findMember(Members& members, std::string_view name)
{
    const auto found = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.name == name; });
    return found == members.end() ? nullptr : &*found;
}

/// The memory of blocks of one size that a thread freed lately, each holding the address of the next.
struct FreeBlocks
{
    size_t maxKept;
    void* first = nullptr;
    size_t count = 0;
    /// Once the thread ends, blocks that go after it go back to the allocator.
    bool isClosed = false;

    void* take()
    {
        void* memory = first;
        first = *static_cast<void**>(memory);
        --count;
        return memory;
    }

    void keep(void* memory)
    {
        if (isClosed || count == maxKept)
            return ::operator delete(memory);
        *static_cast<void**>(memory) = first;
        first = memory;
        ++count;
    }

    void release()
    {
        isClosed = true;
        while (first)
            ::operator delete(take());
    }
};

// Every set made or freed reaches these. The library comes with the program, so the thread's copies lie at a fixed
// offset, and no call looks them up.
[[gnu::tls_model("initial-exec")]] thread_local FreeBlocks t_freeSets{1 << 14};
[[gnu::tls_model("initial-exec")]] thread_local FreeBlocks t_freeMemberLists{1 << 11};
[[gnu::tls_model("initial-exec")]] thread_local FreeBlocks t_freeRecordBlocks{1 << 11};

/// Gives the thread's kept memory back when the thread ends.
struct FreeBlocksRelease
{
    ~FreeBlocksRelease()
    {
        t_freeSets.release();
        t_freeMemberLists.release();
        t_freeRecordBlocks.release();
    }
};

void registerRelease()
{
    [[gnu::tls_model("initial-exec")]] static thread_local FreeBlocksRelease t_release;
}

/// The memory of a record and of the texts made with it. Its sets take turns in their slots, the record first.
struct SetBlock
{
    std::uint32_t live = 0;
    std::uint16_t capacity = 0;
    std::uint16_t used = 0;
};

/// The slots begin after the header, aligned as sets are.
constexpr size_t kSlotsOffset = (sizeof(SetBlock) + alignof(krset) - 1) / alignof(krset) * alignof(krset);

void* slotOf(SetBlock& block, size_t slot)
{
    return reinterpret_cast<char*>(&block) + kSlotsOffset + (slot - 1) * sizeof(krset);
}

SetBlock& blockOf(krset* set, size_t slot)
{
    return *reinterpret_cast<SetBlock*>(reinterpret_cast<char*>(set) - kSlotsOffset - (slot - 1) * sizeof(krset));
}

} // namespace

void* krset::operator new(size_t size)
{
    return t_freeSets.first && size == sizeof(krset) ? t_freeSets.take() : ::operator new(size);
}

void krset::operator delete(void* memory, size_t size)
{
    if (size != sizeof(krset))
        return ::operator delete(memory);
    registerRelease();
    t_freeSets.keep(memory);
}

krset::Member* krset::MemberAllocator::allocate(size_t count)
{
    if (count == kUsualMembers && t_freeMemberLists.first)
        return static_cast<Member*>(t_freeMemberLists.take());
    return static_cast<Member*>(::operator new(count * sizeof(Member)));
}

void krset::MemberAllocator::deallocate(Member* members, size_t count)
{
    if (count != kUsualMembers)
        return ::operator delete(members);
    registerRelease();
    t_freeMemberLists.keep(members);
}

bool krset::isList() const
{
    if (!m_name.empty())
        return false;
    if (m_members.empty())
        return m_kind == Kind::List || m_kind == Kind::Source;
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
    if (--set->m_holds != 0)
        return;
    if (set->m_kind == krset::Kind::Source)
        delete static_cast<krsource*>(set->m_opaque);
    if (set->m_slot == 0)
    {
        delete set;
        return;
    }
    // The record goes after the texts that only it held, and then the block goes with it.
    SetBlock& block = blockOf(set, set->m_slot);
    set->~krset();
    if (--block.live != 0)
        return;
    if (block.capacity != krset::kUsualMembers)
        return ::operator delete(&block);
    registerRelease();
    t_freeRecordBlocks.keep(&block);
}

CkrsetSP krobj_newrecord(size_t texts)
{
    // A record of a few texts gets room for as many as the usual members, in a block that the thread keeps at hand:
    // a reply of 1,000 rows of four fields takes 5% fewer instructions. At most 1.2 MB is kept.
    constexpr size_t kMaxSlots = std::numeric_limits<std::uint16_t>::max();
    const size_t slots = std::clamp(texts + 1, krset::kUsualMembers, kMaxSlots);
    void* memory = slots == krset::kUsualMembers && t_freeRecordBlocks.first
                       ? t_freeRecordBlocks.take()
                       : ::operator new(kSlotsOffset + slots * sizeof(krset));
    auto* block = ::new (memory) SetBlock;
    block->capacity = static_cast<std::uint16_t>(slots);
    auto* record = ::new (slotOf(*block, ++block->used)) krset(krset::Kind::Record, std::string());
    record->m_slot = block->used;
    ++block->live;
    return record;
}

template <class Text>
krset* krset::newTextIn(krset& record, Text&& text)
{
    SetBlock* block = record.m_slot == 0 ? nullptr : &blockOf(&record, record.m_slot);
    if (!block || block->used == block->capacity)
        return new krset(krset::Kind::Text, std::forward<Text>(text));
    auto* member = ::new (slotOf(*block, ++block->used)) krset(krset::Kind::Text, std::forward<Text>(text));
    member->m_slot = block->used;
    ++block->live;
    return member;
}

void krobj_appendtext(krset& record, std::string_view name, std::string text)
{
    record.append(name, krset::newTextIn(record, std::move(text)));
}

CkrsetSP krobj_newtextin(krset& record, std::string_view text)
{
    return krset::newTextIn(record, text);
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

CkrsetSP krobj_newsource(std::unique_ptr<krsource> source)
{
    auto set = vxMake<krset>(krset::Kind::Source, std::string());
    set->m_opaque = source.release();
    return set;
}

krsource* krobj_getsource(const krset& set)
{
    return set.m_kind == krset::Kind::Source ? static_cast<krsource*>(set.m_opaque) : nullptr;
}

CkrsetSP krobj_rcopy(const krset& set)
{
    // The members that a source has yet to make are not there to copy.
    if (set.m_kind == krset::Kind::Source)
        return krobj_newlist();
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
