#include "framework/ObjectForm.h"

#include "base/Text.h"
#include "base/Trace.h"

// A member "@x" is the attribute x, and any other member a child element. What XML has no form for is said with names
// that begin with "set:", which no member may have:
//
//     {"@class":"host","tags":["a"],"none":[]}
//     <set:root class="host"><tags><set:item>a</set:item></tags><none set:empty="list"/></set:root>

namespace vxzel
{

namespace
{

constexpr char kAttributeMark = '@';
constexpr std::string_view kReservedPrefix = "set:";
/// The root element of a set without a name of its own.
constexpr std::string_view kRoot = "set:root";
/// A member without a name.
constexpr std::string_view kItem = "set:item";
/// The own name of a nested set.
constexpr std::string_view kOwnName = "set:name";
/// Tells an empty list or record from an empty text.
constexpr std::string_view kEmpty = "set:empty";
constexpr std::string_view kList = "list";
constexpr std::string_view kRecord = "record";
/// The member for the text of an element that cannot become a mere text. No set with it converts back.
constexpr std::string_view kTextMember = "#text";

CZelString xmlName(std::string_view name, std::string_view whenEmpty = {})
{
    if (name.starts_with(kReservedPrefix))
        throw CXmlException(vxFormat("The name '%s' is reserved", name));
    return CZelString(name.empty() ? whenEmpty : name);
}

void writeMembers(const krset& set, CXmlElement& element, size_t depth);

void writeChild(const krset::Member& member, CXmlElement& child, size_t depth)
{
    const krset& value = *member.value;
    child.name = xmlName(member.name, kItem);
    if (value.isText())
    {
        child.text = value.name();
        return;
    }
    if (!value.name().empty())
        child.setAttribute(kOwnName, value.name());
    writeMembers(value, child, depth);
}

void writeMembers(const krset& set, CXmlElement& element, size_t depth)
{
    if (depth == kMaxXmlDepth)
        throw CXmlException("The sets are nested too deeply");
    if (set.members().empty())
        element.setAttribute(kEmpty, CZelString(set.isList() ? kList : kRecord));

    element.children.reserve(set.members().size());
    for (const auto& member : set.members())
    {
        // The writer could name only the item, and not its list.
        if (member.name.empty() && member.value->isText() && !vxIsXmlText(member.value->name()))
            throw CXmlException(vxFormat("XML cannot carry an item of '%s'", element.name));
        if (member.name.starts_with(kAttributeMark) && member.value->isText())
            element.attributes.emplace_back(xmlName(std::string_view(member.name).substr(1)), member.value->name());
        else
            writeChild(member, element.children.emplace_back(), depth + 1);
    }
}

/// Moves the texts out of `element`.
CkrsetSP takeMembers(CXmlElement& element)
{
    auto set = element.getAttribute(kEmpty) == kList ? krobj_newlist() : krobj_new(element.getAttribute(kOwnName));
    set->reserve(element.attributes.size() + element.children.size());
    for (auto& [name, value] : element.attributes)
        if (name != kEmpty && name != kOwnName)
            set->append(kAttributeMark + name, krobj_newtext(std::move(value)));

    for (auto& child : element.children)
    {
        const bool isText = child.attributes.empty() && child.children.empty();
        set->append(child.name == kItem ? std::string_view() : child.name,
                    isText ? krobj_newtext(std::move(child.text)) : takeMembers(child));
    }
    if (!vxTrim(element.text).empty())
        set->append(kTextMember, krobj_newtext(std::move(element.text)));
    return set;
}

template <class Conversion>
bool succeeds(const char* name, CZelString& reason, Conversion&& convert)
{
    try
    {
        convert();
        return true;
    }
    catch (const CXmlException& fault)
    {
        reason = fault.getDetails();
        errorMsg(name, reason);
        return false;
    }
}

} // namespace

CkrsetSP readSetFromXml(std::string_view xml)
{
    CXmlElement root = parseXml(xml);
    auto set = takeMembers(root);
    if (root.name != kRoot)
        set->setName(std::move(root.name));
    return set;
}

CZelString writeSetAsXml(const krset& set)
{
    if (set.isText())
        throw CXmlException("A mere text is no document");
    CXmlElement root{.name = xmlName(set.name(), kRoot)};
    writeMembers(set, root, 0);
    return writeXml(root);
}

bool xml2set(std::string_view xml, CkrsetSP& set)
{
    CZelString reason;
    return succeeds("xml2set", reason, [&] { set = readSetFromXml(xml); });
}

bool set2xml(const krset& set, CZelString& xml, CZelString& reason)
{
    return succeeds("set2xml", reason, [&] { xml = writeSetAsXml(set); });
}

} // namespace vxzel
