#pragma once

#include "base/Component.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class krset;

/// Makes the members of a list while the list is written out (wire::write), a batch at a time, so that a reply of many
/// rows never holds the record sets of all of them at once. It is written once: to any other reader the list is empty.
class krsource
{
public:
    virtual ~krsource() = default;

    /// Appends the next members to `batch`, which is empty, and answers false once there are no more. What it throws
    /// abandons the writing of the list, and of what holds it.
    virtual bool next(krset& batch) = 0;
};

void krset_save(krset* set);
void krobj_destroy(krset* set);

template <>
struct vxCounting<krset>
{
    static void hold(krset* set) { krset_save(set); }
    static void drop(krset* set) { krobj_destroy(set); }
};

/// Holds a record set. Sets are shared, not copied: one that was handed on must not be changed.
using CkrsetSP = vxatlCComPtr<krset>;

/// A named, nested record set: the form of every command, reply and client description.
///
/// A text is a set with a name and no members, and a list is a set whose members have empty names. Member names may
/// repeat. The kind only tells the three empty sets apart: `""`, `[]` and `{}`.
class krset
{
public:
    enum class Kind : std::uint8_t
    {
        Record,
        List,
        Text,
        /// A list whose members a krsource makes as it is written.
        Source
    };

    struct Member
    {
        Member(std::string_view memberName, CkrsetSP memberValue) : name(memberName), value(std::move(memberValue)) {}

        std::string name;
        CkrsetSP value;
    };

    /// Objects on the wire seldom have more members, and the reader makes room for this many in each.
    static constexpr size_t kUsualMembers = 8;

    /// Gives lists of kUsualMembers members the memory of those that the thread freed, as operator new does sets.
    struct MemberAllocator
    {
        using value_type = Member;
        template <class Other>
        struct rebind
        {
            static_assert(std::is_same_v<Other, Member>, "the lists hold members alone");
            using other = MemberAllocator;
        };

        static Member* allocate(size_t count);
        static void deallocate(Member* members, size_t count);
        bool operator==(const MemberAllocator&) const = default;
    };
    using Members = std::vector<Member, MemberAllocator>;

    krset(Kind kind, std::string name) : m_name(std::move(name)), m_kind(kind) {}
    krset(Kind kind, std::string_view name) : m_name(name), m_kind(kind) {}
    krset(const krset&) = delete;
    krset& operator=(const krset&) = delete;

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const Members& members() const { return m_members; }

    bool isText() const { return m_members.empty() && (m_kind == Kind::Text || !m_name.empty()); }
    bool isList() const;

    /// The first member of that name, or none.
    CkrsetSP get(std::string_view name) const;

    /// Replaces the first member of that name, or adds it.
    void set(std::string_view name, CkrsetSP value);

    /// Adds a member, also under a name that is already there.
    void append(std::string_view name, CkrsetSP value) { m_members.emplace_back(name, std::move(value)); }

    void reserve(size_t members) { m_members.reserve(members); }

    // A reply of many rows makes and frees sets by the thousand, more than the allocator keeps at hand: a thread
    // keeps the memory of those it freed for the next ones, up to a bound.
    static void* operator new(size_t size);
    static void operator delete(void* memory, size_t size);

private:
    /// A text in the block of `record` while that has room, else of its own.
    template <class Text>
    static krset* newTextIn(krset& record, Text&& text);

    friend void krset_save(krset*);
    friend void krobj_destroy(krset*);
    friend CkrsetSP krobj_rcopy(const krset&);
    friend void krobj_putopaque(krset&, std::string_view, void*);
    friend void* krobj_getopaque(const krset&, std::string_view);
    friend CkrsetSP krobj_newrecord(size_t);
    friend void krobj_appendtext(krset&, std::string_view, std::string);
    friend CkrsetSP krobj_newtextin(krset&, std::string_view);
    friend CkrsetSP krobj_newsource(std::unique_ptr<krsource>);
    friend krsource* krobj_getsource(const krset&);

    std::string m_name;
    Members m_members;
    /// A handle, or the krsource of a set of kind Source.
    void* m_opaque = nullptr;
    std::uint32_t m_holds = 0;
    Kind m_kind;
    /// Its place in the block of a record made by krobj_newrecord, from 1; 0 for a set of its own.
    std::uint16_t m_slot = 0;
};

inline void krset_save(krset* set)
{
    ++set->m_holds;
}

CkrsetSP krobj_new(std::string name = {});
CkrsetSP krobj_newtext(std::string text);
CkrsetSP krobj_newlist();
/// A list whose members the source makes as it is written.
CkrsetSP krobj_newsource(std::unique_ptr<krsource> source);
/// The source of such a list; null for any other set.
krsource* krobj_getsource(const krset& set);

/// A record made in one block with room for `texts` texts, which krobj_appendtext adds: a row of a long reply then
/// costs one allocation where it cost one a text, and goes back in one piece once the record and its texts have gone.
CkrsetSP krobj_newrecord(size_t texts);

/// Appends a text member, in the record's block while that has room.
void krobj_appendtext(krset& record, std::string_view name, std::string text);

/// A copy of a text, made in the record's block while that has room, to be appended to it or to be let go of.
CkrsetSP krobj_newtextin(krset& record, std::string_view text);

/// A copy that shares nothing with `set`.
CkrsetSP krobj_rcopy(const krset& set);

/// The text of a member; null when it is absent or is not a text. It lives as long as the member does.
const std::string* krobj_get(const krset& set, std::string_view name);

/// The text of a member; empty when it is absent or is not a text.
const std::string& krobj_gettext(const krset& set, std::string_view name);

/// A member of any kind, or none.
CkrsetSP krobj_getobj(const krset& set, std::string_view name);

void krobj_put(krset& set, std::string_view name, std::string text);

/// A handle that travels inside the process only, and is compared by identity.
void krobj_putopaque(krset& set, std::string_view name, void* handle);
void* krobj_getopaque(const krset& set, std::string_view name);

/// Whether the member is the text "true".
bool obj_true(const krset& set, std::string_view name);
