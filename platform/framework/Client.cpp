/*
 * Gives callers objects and class information from a schema that is loaded at run time, and a
 * table of services registered by GUID. The methods that make objects look the class up in the
 * current schema first, and then fill the object from defaults, XML or a set. A client starts with
 * a schema of its own that no file has been loaded into.
 */
#include "framework/Client.h"

#include "framework/ObjectForm.h"
#include "framework/SchemaModel.h"

#include <filesystem>

namespace vxzel
{

namespace
{

class CZelServiceProvider final : public vxatlCComObjectRootEx<IZelServiceProvider>
{
public:
    vxStatus registerService(const tag_vxGUID& serviceId, vxatlCComPtr<vxIUnknown> service) override
    {
        if (!service)
            return vxE_POINTER;
        // A second registration under the same GUID replaces the first.
        m_services[serviceId] = std::move(service);
        return vxS_OK;
    }

    vxStatus unregisterService(const tag_vxGUID& serviceId) override
    {
        // The service may be the client's last holder, so it goes only once the table is done with.
        const auto entry = m_services.extract(serviceId);
        return entry ? vxS_OK : vxS_FALSE;
    }

    vxatlCComPtr<vxIUnknown> getService(const tag_vxGUID& serviceId) const override
    {
        const auto found = m_services.find(serviceId);
        // An unknown GUID gives a null pointer, not an error.
        return found == m_services.end() ? nullptr : found->second;
    }

private:
    std::map<tag_vxGUID, vxatlCComPtr<vxIUnknown>> m_services;
};

} // namespace

CZelClient::CZelClient() : m_schema(vxMake<CZelSchema>()), m_services(vxMake<CZelServiceProvider>()) {}

CZelClient::~CZelClient() = default;

void CZelClient::loadSchema(const std::string& path)
{
    // Replaces the whole schema, including classes added by loadSchemaUnderName. If loading
    // throws, the old schema stays.
    m_schema = CZelSchema::load(path, CZelSchema::EDefaults::Read);
}

void CZelClient::loadSchemaUnderName(const std::string& path, const CZelString& className)
{
    // Adds to the schema in use, so it has to follow loadSchema if both are called.
    m_schema->loadClass(path, className);
}

bool CZelClient::hasClass(std::string_view className) const
{
    return m_schema->findClass(className) != nullptr;
}

IZelObjectSP CZelClient::createObject(std::string_view className)
{
    const CZelClass& type = m_schema->getClass(className);
    auto object = vxMake<CZelObject>(type);
    object->setUid(vxCreateUid());
    // Each default is added as one more value, so a field with three defaults starts with three
    // values. createBlankObject sets neither these nor a UID.
    for (const auto& field : type.getSchemaFields())
        for (const auto& value : field.defaults)
            object->addValue(field, value);
    return object;
}

IZelObjectSP CZelClient::createBlankObject(std::string_view className)
{
    return vxMake<CZelObject>(m_schema->getClass(className));
}

IZelObjectSP CZelClient::createObjectFromXml(std::string_view xml, std::string_view className)
{
    const CZelClass& type = m_schema->getClass(className);
    return readObjectFromSet(*readSetFromXml(xml), type);
}

IZelObjectSP CZelClient::createObjectFromSet(const krset& set, std::string_view className)
{
    const CZelClass& type = m_schema->getClass(className);
    // A set may be a mere text, which has no fields to read.
    if (set.isText())
        throw CZelException(EZelExceptionCode::IllegalValue, "A text is no object of class " + type.getClassName());
    return readObjectFromSet(set, type);
}

IZelClassInfoSP CZelClient::getClassInfo(std::string_view className) const
{
    return m_schema->getClass(className).hold();
}

void vxzelInit(const std::string& configurationFolder)
{
    // With an error code the test does not throw a filesystem error, so a folder that cannot be
    // examined is reported in the same way as a missing one.
    if (std::error_code ignored; !std::filesystem::is_directory(configurationFolder, ignored))
        throw CZelException(EZelExceptionCode::BadConfiguration, "The configuration folder is missing",
                            configurationFolder);
}

IZelClientSP vxzelCreateClient()
{
    return vxMake<CZelClient>();
}

void createSchemaProducts(const IZelClient& client, CZelSchemaProductsBuilder& builder)
{
    // The cast to a reference throws std::bad_cast if the client is another implementation of the
    // interface.
    for (const CZelClass* type : dynamic_cast<const CZelClient&>(client).m_schema->getStaticClasses())
    {
        builder.setClassName(type->getClassName());
        builder.setAttributes(type->getDeclaration());
    }
}

} // namespace vxzel
