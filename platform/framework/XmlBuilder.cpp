#include "framework/XmlBuilder.h"

#include "base/Text.h"
#include "framework/Configuration.h"
#include "framework/Xml.h"

namespace vxzelutils
{

namespace
{

void announce(const vxzel::CXmlElement& element, CZelXmlProductsBuilder& builder)
{
    if (builder.isDone())
        return;

    const bool isParent = !element.children.empty();
    if (isParent)
        builder.newElement(element.name);
    else
        builder.addElement(element.name, vxzel::CZelString(vxTrim(element.text)));

    for (const auto& [name, value] : element.attributes)
        builder.addAttribute(name, value);
    for (const auto& child : element.children)
        announce(child, builder);

    if (isParent && !builder.isDone())
        builder.backToParent(element.name);
}

} // namespace

void parseXMLFile(const std::string& folder, const std::string& file, CZelXmlProductsBuilder& builder)
{
    announce(vxzel::parseXmlFile(file.empty() ? folder : addSlashToPath(folder) + file), builder);
}

} // namespace vxzelutils
