#include "host/Wire.h"

#include "support/Json.h"

#include <gtest/gtest.h>

TEST(Wire, CarriesEveryFormOfRecordSetBothWays)
{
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

TEST(Wire, ReadsScalarsAsTheirTextAndNullAsLeftOut)
{
    EXPECT_EQ(
        Json::parse(R"({"n":-1.50e3,"big":18446744073709551616,"b":true,"none":null,"text":{"$name":"t"}})").dump(),
        R"({"n":"-1.50e3","big":"18446744073709551616","b":"true","text":"t"})");
}

TEST(Wire, WritesOnlyUtf8)
{
    EXPECT_EQ(Json("cut \xE2\x82").dump(), "\"cut \xEF\xBF\xBD\xEF\xBF\xBD\"");
}

TEST(Wire, RefusesATextThatIsNotUtf8HoweverItIsWritten)
{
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
