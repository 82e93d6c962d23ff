#include "host/Wire.h"

#include "base/MemberNames.h"
#include "base/Text.h"
#include "base/Trace.h"

// Every x86-64 has SSE2, with which the reader skips blanks and copies texts sixteen bytes at a time.
#define RAPIDJSON_SSE2
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>

namespace wire
{

namespace
{

constexpr std::string_view kOwnName = "$name";
constexpr std::string_view kMembers = "$members";
constexpr std::string_view kId = "id";

bool isReserved(const krset::Member& member)
{
    return member.name == kOwnName || member.name == kMembers;
}

/// Builds a record set from the reader's events, and notes the top level's integer "id" as soon as it passes.
class SetBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, SetBuilder>
{
public:
    CkrsetSP build(std::string_view json)
    {
        // The reader takes a NUL byte for the end of its input, and scans only a text that ends in one. It reads in
        // aligned blocks of sixteen bytes, so these all lie within the copy. It decodes each text in place there,
        // where the keys stay until the set is built.
        constexpr size_t kEnd = 16;
        std::string text;
        text.reserve(json.size() + kEnd);
        text.assign(json).append(kEnd, '\0');
        // A text is a run of the line's own bytes but for its escapes, and only the escape of a code point can make one
        // that is not UTF-8: a line that is UTF-8 and has no such escape needs no look at its texts one by one.
        m_checksTexts = json.find("\\u") != json.npos || !vxIsUtf8(json);
        rapidjson::InsituStringStream input(text.data());
        constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag;
        const auto result = rapidjson::Reader().Parse<kFlags>(input, *this);
        if (result.IsError())
            throw SyntaxError(vxFormat("not JSON at byte %u: %s", result.Offset(), GetParseError_En(result.Code())));
        if (input.Tell() != json.size())
            throw SyntaxError(vxFormat("not JSON at byte %u: a NUL byte", input.Tell()));
        return m_result;
    }

    const std::string& id() const { return m_id; }

    bool Null()
    {
        if (m_open.empty() || m_open.back().isList)
            throw SyntaxError("null may only stand for a member that is left out");
        return true;
    }

    bool Bool(bool value) { return add(newText(value ? "true" : "false")); }
    bool String(const char* text, unsigned length, bool) { return add(newText(checked({text, length}))); }

    bool RawNumber(const char* text, unsigned length, bool)
    {
        const std::string_view number(text, length);
        const bool isId = m_open.size() == 1 && m_open.back().key == kId && m_id.empty();
        if (isId && number.find_first_of(".eE") == number.npos)
            m_id = number;
        return add(newText(number));
    }

    bool Key(const char* text, unsigned length, bool)
    {
        OpenSet& open = m_open.back();
        open.key = checked({text, length});
        open.hasReserved = open.hasReserved || open.key == kOwnName || open.key == kMembers;
        return true;
    }

    bool StartObject() { return open(false); }
    bool StartArray() { return open(true); }
    bool EndObject(unsigned)
    {
        const bool hasReserved = m_open.back().hasReserved;
        CkrsetSP set = close();
        return add(hasReserved ? resolveReserved(*set) : std::move(set));
    }
    bool EndArray(unsigned) { return add(close()); }

private:
    struct OpenSet
    {
        bool isList;
        /// Where its members begin among m_members.
        size_t firstMember;
        bool hasReserved = false;
        /// Of the member that comes next; it lies in the text being read.
        std::string_view key;
    };

    /// A member read, of a set that is still open; its name lies in the text being read.
    struct ReadMember
    {
        std::string_view name;
        CkrsetSP value;
    };

    static CkrsetSP newText(std::string_view text) { return vxMake<krset>(krset::Kind::Text, text); }

    std::string_view checked(std::string_view text) const
    {
        if (m_checksTexts && !vxIsUtf8(text))
            throw SyntaxError("a text is not UTF-8");
        return text;
    }

    static void appendPairs(krset& set, const krset& pairs)
    {
        const auto isPair = [](const krset::Member& pair) {
            const auto& parts = pair.value->members();
            return pair.value->isList() && parts.size() == 2 && parts[0].value->isText();
        };
        if (!pairs.isList() || !std::all_of(pairs.members().begin(), pairs.members().end(), isPair))
            throw SyntaxError("\"$members\" must be a list of [name, value]");
        for (const auto& pair : pairs.members())
            set.append(pair.value->members()[0].value->name(), pair.value->members()[1].value);
    }

    static CkrsetSP resolveReserved(const krset& written)
    {
        auto set = krobj_new();
        for (const auto& [name, value] : written.members())
        {
            if (name == kMembers)
                appendPairs(*set, *value);
            else if (name != kOwnName)
                set->append(name, value);
            else if (value->isText())
                set->setName(value->name());
            else
                throw SyntaxError("\"$name\" must be a text");
        }
        return set;
    }

    bool open(bool isList)
    {
        if (m_open.size() == kMaxDepth)
            throw SyntaxError(vxFormat("nested deeper than %u", kMaxDepth));
        m_open.push_back({isList, m_members.size()});
        return true;
    }

    /// The members of a set wait in one list for all open sets until the set ends, so that each set gets its list at
    /// once, at its full size: a set of more members than usual, or a long list, no longer grows member by member.
    /// A set of no more than the usual members gets room for as many, which the thread keeps at hand. Reading and
    /// freeing an update of 1,000 hosts takes 2.7% fewer instructions.
    CkrsetSP close()
    {
        const OpenSet& open = m_open.back();
        CkrsetSP set = open.isList ? krobj_newlist() : krobj_new();
        const auto first = m_members.begin() + static_cast<std::ptrdiff_t>(open.firstMember);
        if (const size_t count = static_cast<size_t>(m_members.end() - first); count > 0)
            set->reserve(std::max(count, krset::kUsualMembers));
        for (auto member = first; member != m_members.end(); ++member)
            set->append(member->name, std::move(member->value));
        m_members.erase(first, m_members.end());
        m_open.pop_back();
        return set;
    }

    bool add(CkrsetSP value)
    {
        if (m_open.empty())
            m_result = std::move(value);
        else
            m_members.push_back({m_open.back().key, std::move(value)});
        return true;
    }

    std::vector<OpenSet> m_open;
    std::vector<ReadMember> m_members;
    CkrsetSP m_result;
    std::string m_id;
    bool m_checksTexts = true;
};

/// Whether the members cannot stand as those of a JSON object.
bool needsPairs(const krset::Members& members)
{
    constexpr size_t kFewMembers = 16;
    std::unordered_set<std::string_view> seen;
    for (auto member = members.begin(); member != members.end(); ++member)
    {
        // Names of one length are common ("name", "site", "rank"), with the same first byte too are rare: compared
        // by that byte before their bytes are, a reply of 10,000 rows of four fields takes 1.2% fewer instructions.
        const auto sameName = [&](const krset::Member& other) {
            return other.name.size() == member->name.size() && other.name[0] == member->name[0] &&
                   other.name == member->name;
        };
        const bool repeats = members.size() <= kFewMembers ? std::any_of(members.begin(), member, sameName)
                                                           : !seen.insert(member->name).second;
        if (repeats || isReserved(*member))
            return true;
    }
    return false;
}

/// Whether each byte of the word is ASCII, and neither a control character, a quote nor a backslash.
template <class Word>
bool isPlainWord(Word word)
{
    constexpr auto kOnes = static_cast<Word>(0x0101010101010101);
    // A quote or a backslash is the one byte below 1 of the word with each of its bytes xor-ed with it.
    return (vxBytesBelowOrBeyondAscii(word, 0x20) | vxBytesBelowOrBeyondAscii<Word>(word ^ kOnes * '"', 1) |
            vxBytesBelowOrBeyondAscii<Word>(word ^ kOnes * '\\', 1)) == 0;
}

/// Copies a text that is ASCII without a byte that JSON escapes, which most texts are, to `out`, and tells whether it
/// was one (else some of it may have been written). It goes a word at a time, the last word overlapping the one before,
/// and checks each byte as it copies it: writing the JSON of a reply of 10,000 rows then takes a quarter fewer
/// instructions than with a check followed by a copy, and the whole request 3.5% fewer.
bool copyPlainAscii(std::string_view text, char* out)
{
    const char* const in = text.data();
    const size_t size = text.size();
    const auto copyWord = [&]<class Word>(Word word, size_t at) {
        std::memcpy(&word, in + at, sizeof word);
        if (!isPlainWord(word))
            return false;
        std::memcpy(out + at, &word, sizeof word);
        return true;
    };
    if (size >= sizeof(std::uint64_t))
    {
        const size_t last = size - sizeof(std::uint64_t);
        for (size_t at = 0; at < last; at += sizeof(std::uint64_t))
            if (!copyWord(std::uint64_t(), at))
                return false;
        return copyWord(std::uint64_t(), last);
    }
    if (size >= sizeof(std::uint32_t))
        return copyWord(std::uint32_t(), 0) && copyWord(std::uint32_t(), size - sizeof(std::uint32_t));
    for (size_t at = 0; at < size; ++at)
    {
        const auto byte = static_cast<unsigned char>(in[at]);
        if (byte < 0x20 || byte >= 0x80 || byte == '"' || byte == '\\')
            return false;
        out[at] = in[at];
    }
    return true;
}

/// Writes record sets as JSON. The structure is the set's own, so the writer keeps no stack of levels as the JSON
/// library's writer does, and copies a text that needs no escape as it stands: a reply of one object takes a fifth
/// fewer instructions than with that writer, and one of 10,000 rows 15% less time.
class SetWriter
{
public:
    explicit SetWriter(Output& out) : m_out(out) {}

    void value(const krset& set)
    {
        if (set.isText())
            return text(set.name());
        if (krsource* source = krobj_getsource(set))
            return sourced(*source);
        if (set.isList())
            return list(set);

        m_out.put('{');
        bool isFirst = true;
        if (!set.name().empty())
        {
            key(kOwnName, isFirst);
            text(set.name());
        }
        needsPairs(set.members()) ? pairs(set, isFirst) : members(set, isFirst);
        m_out.put('}');
    }

    void reply(const Reply& reply)
    {
        m_out.append(R"({"id":)");
        m_out.append(reply.id.empty() ? "null" : reply.id);
        m_out.append(reply.isFinal ? R"(,"final":true,"status":)" : R"(,"final":false,"status":)");
        m_out.append(std::to_string(static_cast<unsigned>(reply.status)));
        bool isFirst = false;
        if (reply.content)
            members(*reply.content, isFirst);
        if (!reply.error.empty())
        {
            key("error", isFirst);
            text(reply.error);
        }
        m_out.put('}');
    }

private:
    void text(std::string_view bytes)
    {
        char* quoted = m_out.room(bytes.size() + 2);
        if (!quoted)
        {
            m_out.flush();
            quoted = m_out.room(bytes.size() + 2);
        }
        // A text longer than the buffer is written as the escapes have it.
        if (quoted && copyPlainAscii(bytes, quoted + 1))
        {
            quoted[0] = '"';
            quoted[bytes.size() + 1] = '"';
            m_out.advance(bytes.size() + 2);
        }
        else if (!vxIsUtf8(bytes))
            text(vxRepairUtf8(bytes));
        else
            escaped(bytes);
    }

    /// The text with the escapes that JSON requires, and no others: UTF-8 stands as it is.
    void escaped(std::string_view bytes)
    {
        constexpr char kHexDigits[] = "0123456789ABCDEF";
        constexpr std::string_view kShortEscapes = "\"\\\b\f\n\r\t";
        constexpr std::string_view kEscapeLetters = "\"\\bfnrt";
        m_out.put('"');
        size_t plainFrom = 0;
        for (size_t at = 0; at < bytes.size(); ++at)
        {
            const auto byte = static_cast<unsigned char>(bytes[at]);
            if (byte >= 0x20 && byte != '"' && byte != '\\')
                continue;
            m_out.append(bytes.substr(plainFrom, at - plainFrom));
            plainFrom = at + 1;
            m_out.put('\\');
            if (const size_t escape = kShortEscapes.find(static_cast<char>(byte)); escape != kShortEscapes.npos)
                m_out.put(kEscapeLetters[escape]);
            else
            {
                m_out.append("u00");
                m_out.put(kHexDigits[byte >> 4]);
                m_out.put(kHexDigits[byte & 0xF]);
            }
        }
        m_out.append(bytes.substr(plainFrom));
        m_out.put('"');
    }

    void key(std::string_view name, bool& isFirst)
    {
        if (!std::exchange(isFirst, false))
            m_out.put(',');
        text(name);
        m_out.put(':');
    }

    void list(const krset& set)
    {
        m_out.put('[');
        bool isFirst = true;
        for (const auto& item : set.members())
        {
            if (!std::exchange(isFirst, false))
                m_out.put(',');
            value(*item.value);
        }
        m_out.put(']');
    }

    /// The same text as list() of all the members at once; each batch goes once it is written.
    void sourced(krsource& source)
    {
        m_out.put('[');
        bool isFirst = true;
        for (auto batch = krobj_newlist(); source.next(*batch); batch = krobj_newlist())
            for (const auto& item : batch->members())
            {
                if (!std::exchange(isFirst, false))
                    m_out.put(',');
                value(*item.value);
            }
        m_out.put(']');
    }

    void members(const krset& set, bool& isFirst)
    {
        for (const auto& member : set.members())
        {
            key(member.name, isFirst);
            value(*member.value);
        }
    }

    void pairs(const krset& set, bool& isFirst)
    {
        key(kMembers, isFirst);
        m_out.put('[');
        bool isFirstPair = true;
        for (const auto& member : set.members())
        {
            if (!std::exchange(isFirstPair, false))
                m_out.put(',');
            m_out.put('[');
            text(member.name);
            m_out.put(',');
            value(*member.value);
            m_out.put(']');
        }
        m_out.put(']');
    }

    Output& m_out;
};

} // namespace

CkrsetSP parse(std::string_view json)
{
    return SetBuilder().build(json);
}

void Output::appendAfterFlush(std::string_view bytes)
{
    flush();
    store(bytes);
}

void Output::flush()
{
    store({m_buffer, m_used});
    m_used = 0;
}

void Output::store(std::string_view bytes)
{
    const auto room = [this] { return m_bytes->capacity() - m_bytes->size(); };
    while (bytes.size() > room())
    {
        const size_t fits = room();
        m_bytes->append(bytes.substr(0, fits));
        bytes.remove_prefix(fits);
        m_bytes = &next(*m_bytes);
        // A string that is to grow takes the rest as it grows.
        if (room() == 0)
            break;
    }
    m_bytes->append(bytes);
}

void write(const krset& set, Output& out)
{
    SetWriter(out).value(set);
    out.flush();
}

void write(const krset& set, std::string& out)
{
    Output output(out);
    write(set, output);
}

Request parseRequest(std::string_view line)
{
    SetBuilder builder;
    try
    {
        CkrsetSP command = builder.build(line);
        if (builder.id().empty())
            throw SyntaxError("a request is an object with an integer \"id\"");
        if (krobj_gettext(*command, g_szNOVI_CMD_SUBJECT).empty())
            throw SyntaxError("the request has no \"subject\"");
        return {builder.id(), std::move(command), {}};
    }
    catch (const SyntaxError& error)
    {
        return {builder.id(), nullptr, error.what()};
    }
}

void write(const Reply& reply, Output& out)
{
    SetWriter(out).reply(reply);
    out.put('\n');
    out.flush();
}

void write(const Reply& reply, std::string& out)
{
    Output output(out);
    write(reply, output);
}

} // namespace wire
