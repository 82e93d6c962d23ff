/*
 * Checks the JSON form of record sets and requests, mostly by writing out what was parsed or built
 * and comparing the text byte for byte. Expected texts are therefore in the exact form that the
 * writer chooses, with its escapes and the order of members. Lists that are made by a source while
 * they are written must come out just like lists held whole.
 */
#include "host/Wire.h"

#include "support/Json.h"

#include <gtest/gtest.h>

TEST(Wire, CarriesEveryFormOfRecordSetBothWays)
{
    // Parsing and writing again must give the same text. A $name gives a set with members a name
    // of its own, and $members spells them out as pairs where an object could not: where a name
    // occurs twice, or where a member is itself called $name.
    for (
        const char* json :
        {R"("")", "[]", "{}", R"({"a":"x\u0000\"é\n","b":["1",[],{"c":""}]})",
         R"(["\\\t\u001F/","\b\f\r\u0001~","plain","a long plain text\\","a long plain text\"","a long text with é",""])",
         R"({"$name":"own","a":"1"})", R"({"$members":[["a","1"],["b",[]],["a","2"]]})",
         R"({"$members":[["$name","a member of that name"]]})",
         // Long enough for the writer to look at its bytes sixteen at a time, with the controls from 0x1A to 0x1F.
         R"(["\u001A\u001B\u001C\u001D\u001E\u001F\u001A\u001B\u001C\u001D\u001E\u001F\u001A\u001B\u001C\u001D\u001E\u001F\u001A\u001B\u001C\u001D\u001E\u001F\u001A\u001B\u001C\u001D\u001E\u001F\u001A\u001B\u001C\u001D\u001E\u001F é"])"})
        EXPECT_EQ(Json::parse(json).dump(), json);
}

TEST(Wire, WritesEachTextWhateverItsLengthAndWhereverItsEscapeFalls)
{
    // The writer checks and copies a text in words of eight or four bytes, the last of which overlaps the one before.
    const auto quoted = [](const std::string& text) {
        // Builds the expected text byte by byte. DEL and the bytes of é go through unescaped.
        std::string json = "\"";
        for (const char byte : text)
            json += byte == '"'      ? "\\\""
                    : byte == '\\'   ? "\\\\"
                    : byte == '\n'   ? "\\n"
                    : byte == '\x01' ? "\\u0001"
                                     : std::string(1, byte);
        return json + "\"";
    };
    std::vector<std::string> texts;
    // Up to 17 bytes, which is two words of eight and one byte more, with each odd text put at
    // each place. The é takes two bytes for one, so those texts are a byte longer.
    for (size_t length = 0; length <= 17; ++length)
    {
        texts.emplace_back(length, 'p');
        for (size_t at = 0; at < length; ++at)
            for (const char* odd : {"\"", "\\", "\n", "\x01", "\x7F", "\xC3\xA9"})
                texts.push_back(std::string(length, 'p').replace(at, 1, odd));
    }
    // Longer than the output's buffer.
    texts.emplace_back(5000, 'p');
    // Here the escape is the very last byte, after a long run that needs none.
    texts.push_back(std::string(5000, 'p') + '"');

    const CkrsetSP list = krobj_newlist();
    std::string expected = "[";
    for (const std::string& text : texts)
    {
        list->append({}, krobj_newtext(text));
        // The opening bracket alone has size 1, so the first text gets no comma.
        expected += (expected.size() > 1 ? "," : "") + quoted(text);
    }
    std::string json;
    wire::write(*list, json);
    EXPECT_EQ(json, expected + "]");
}

TEST(Wire, ReadsScalarsAsTheirTextAndNullAsLeftOut)
{
    // Numbers keep their spelling: -1.50e3 is not normalised, and 18446744073709551616, one more
    // than 64 bits can hold, loses nothing. An object with only a $name is the same as a plain
    // text.
    EXPECT_EQ(
        Json::parse(R"({"n":-1.50e3,"big":18446744073709551616,"b":true,"none":null,"text":{"$name":"t"}})").dump(),
        R"({"n":"-1.50e3","big":"18446744073709551616","b":"true","text":"t"})");
}

TEST(Wire, WritesOnlyUtf8)
{
    // The first two bytes of a three-byte character each become a replacement character of their
    // own.
    EXPECT_EQ(Json("cut \xE2\x82").dump(), "\"cut \xEF\xBF\xBD\xEF\xBF\xBD\"");
}

TEST(Wire, RefusesATextThatIsNotUtf8HoweverItIsWritten)
{
    // Names are checked like values, and escapes like raw bytes: a lone low surrogate is refused,
    // a proper pair is not. The id is still reported for a refused request, so that the reply can
    // carry it.
    const struct
    {
        const char* json;
        bool isRefused;
    } cases[] = {{"{\"id\":1,\"subject\":\"s\",\"a\":\"\xFF\"}", true},
                 {"{\"id\":1,\"subject\":\"s\",\"\xC3\":\"1\"}", true},
                 {R"({"id":1,"subject":"s","a":"\udc00"})", true},
                 {R"({"id":1,"subject":"s","a":"\ud800\udc00","b":"\u00e9"})", false},
                 {"{\"id\":1,\"subject\":\"s\",\"a\":\"\xC3\xA9\"}", false}};
    for (const auto& [json, isRefused] : cases)
    {
        const auto request = wire::parseRequest(json);
        EXPECT_EQ(request.id, "1") << json;
        EXPECT_EQ(request.error, isRefused ? "a text is not UTF-8" : "") << json;
    }
}

namespace
{

/// Hands out the members of a list a few at a time.
class Batches final : public krsource
{
public:
    Batches(CkrsetSP list, size_t perBatch) : m_list(std::move(list)), m_perBatch(perBatch) {}

    bool next(krset& batch) override
    {
        // The position outlasts the call. Five members at two per batch come as 2, 2 and 1; the
        // next call adds nothing and returns false, which ends the list.
        for (size_t count = 0; count < m_perBatch && m_next < m_list->members().size(); ++count, ++m_next)
            batch.append({}, m_list->members()[m_next].value);
        return !batch.members().empty();
    }

private:
    CkrsetSP m_list;
    size_t m_perBatch;
    size_t m_next = 0;
};

} // namespace

TEST(Wire, WritesAListThatASourceMakesAsThatListWhole)
{
    // Batches of one, of two and of more than the whole list put the joins between batches in
    // different places, where a comma could be lost or doubled.
    for (const char* json : {"[]", R"(["a"])", R"([{"x":"1"},[],"b",{"$members":[["a","1"],["a","2"]]},"\u0001é"])"})
        for (const size_t perBatch : {1, 2, 100})
        {
            const CkrsetSP list = wire::parse(json);
            const auto writeAs = [](CkrsetSP rows) {
                auto set = krobj_new();
                set->append("rows", std::move(rows));
                std::string text;
                wire::write(*set, text);
                return text;
            };
            EXPECT_EQ(writeAs(krobj_newsource(std::make_unique<Batches>(list, perBatch))), writeAs(list))
                << json << " " << perBatch;
        }
}
