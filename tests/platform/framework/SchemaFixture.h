#pragma once

#include "framework/Configuration.h"
#include "framework/RecordSets.h"
#include "support/Json.h"
#include "support/SchemaText.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>

/// The text of the exception that `work` throws.
template <class Work>
std::string refusalOf(Work&& work)
{
    try
    {
        work();
        return "(accepted)";
    }
    catch (const std::exception& refusal)
    {
        return refusal.what();
    }
}

/// A client that has loaded the shipped classes, and any that the test adds.
class SchemaFixture : public testing::Test
{
protected:
    SchemaFixture() { folder.copyShippedConfiguration(); }

    /// The added types are merged before the shipped classes that they use.
    void load(const std::string& types = "")
    {
        folder.write("conf/schema/added.xsd", schemaOf(types));
        vxzelutils::setConfigurationFolder(folder / "conf");
        ASSERT_TRUE(vxzelutils::mergeConfFiles(""));
        client->loadSchema(schemaPath);
    }

    /// An object as the server receives it.
    vxzel::IZelObjectSP read(const std::string& className, const std::string& json) const
    {
        std::string xml, reason;
        EXPECT_TRUE(vxzel::set2xml(*Json::parse(json).set(), xml, reason)) << reason;
        return client->createObjectFromXml(xml, className);
    }

    static std::string show(const vxzel::IZelObjectSP& object) { return Json(vxzel::zelObject2krset(*object)).dump(); }

    static inline const std::string kArray = "minOccurs='0' maxOccurs='unbounded' ";

    TempFolder folder;
    const std::string schemaPath = folder / "conf/" + vxzelutils::g_szMERGED_SCHEMA_FILE;
    vxatlCComPtr<vxzel::CZelClient> client = vxMake<vxzel::CZelClient>();
};
