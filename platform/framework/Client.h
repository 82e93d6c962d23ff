#pragma once

#include "framework/CommItf.h"
#include "framework/Object.h"

namespace vxzel
{

class CZelSchema;

/// Services that any holder of the client can look up by id.
struct IZelServiceProvider : vxIUnknown
{
    virtual vxStatus registerService(const tag_vxGUID& serviceId, vxatlCComPtr<vxIUnknown> service) = 0;
    virtual vxStatus unregisterService(const tag_vxGUID& serviceId) = 0;
    /// Empty for an id that nobody registered.
    virtual vxatlCComPtr<vxIUnknown> getService(const tag_vxGUID& serviceId) const = 0;
};

/// Holds the loaded schema and makes its objects. Failures are CZelException.
struct IZelClient : vxIUnknown
{
    virtual void attachCommItf(vxatlCComPtr<ICommItfGeneric> channel) = 0;

    /// Loads the static schema from a file that holds every type it uses. A faulty schema loads nothing.
    virtual void loadSchema(const std::string& path) = 0;

    /// Adds the class `className` from a schema file whose other types are already loaded. On failure nothing changes.
    virtual void loadSchemaUnderName(const std::string& path, const CZelString& className) = 0;

    virtual bool hasClass(std::string_view className) const = 0;

    /// A new object with a UID of its own and the default values of its class.
    virtual IZelObjectSP createObject(std::string_view className) = 0;

    /// An object with no UID and no value set, for a caller that is about to fill it.
    virtual IZelObjectSP createBlankObject(std::string_view className) = 0;

    /// The object that the XML describes, with exactly the values that it gives. It must be of the named class or of
    /// one derived from it.
    virtual IZelObjectSP createObjectFromXml(std::string_view xml, std::string_view className) = 0;

    /// The same from the record set that set2xml would turn into that XML, without the way through the text.
    virtual IZelObjectSP createObjectFromSet(const krset& set, std::string_view className) = 0;
};

using IZelClientSP = vxatlCComPtr<IZelClient>;

/// The framework's own implementation of a client.
class CZelClient final : public vxatlCComObjectRootEx<IZelClient>
{
public:
    CZelClient();
    ~CZelClient() override;

    void attachCommItf(vxatlCComPtr<ICommItfGeneric> channel) override { m_channel = std::move(channel); }
    void loadSchema(const std::string& path) override;
    void loadSchemaUnderName(const std::string& path, const CZelString& className) override;
    bool hasClass(std::string_view className) const override;
    IZelObjectSP createObject(std::string_view className) override;
    IZelObjectSP createBlankObject(std::string_view className) override;
    IZelObjectSP createObjectFromXml(std::string_view xml, std::string_view className) override;
    IZelObjectSP createObjectFromSet(const krset& set, std::string_view className) override;

    IZelServiceProvider* getServiceProvider() { return m_services.get(); }

    /// Never empty: an unknown class throws.
    IZelClassInfoSP getClassInfo(std::string_view className) const;

private:
    friend void createSchemaProducts(const IZelClient&, CZelSchemaProductsBuilder&);

    vxatlCComPtr<CZelSchema> m_schema;
    vxatlCComPtr<ICommItfGeneric> m_channel;
    vxatlCComPtr<IZelServiceProvider> m_services;
};

/// Prepares the framework to work from a configuration folder. Throws when there is no such folder.
void vxzelInit(const std::string& configurationFolder);

IZelClientSP vxzelCreateClient();

/// Tells `builder` of each class of the client's static schema, in the order of the file.
void createSchemaProducts(const IZelClient& client, CZelSchemaProductsBuilder& builder);

} // namespace vxzel
