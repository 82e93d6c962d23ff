#include "host/Wire.h"

#include "support/Json.h"

#include <gtest/gtest.h>

TEST(Wire, CarriesEveryFormOfRecordSetBothWays)
{
    for (const char* json :
         {R"("")", "[]", "{}", R"({"a":"x\u0000\"é\n","b":["1",[],{"c":""}]})",
          R"(["\\\t\u001F/","plain","a long plain text\\","a long plain text\"","a long text with é",""])",
          R"({"$name":"own","a":"1"})", R"({"$members":[["a","1"],["b",[]],["a","2"]]})",
          R"({"$members":[["$name","a member of that name"]]})"})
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
