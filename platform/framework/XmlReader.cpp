#include "framework/Xml.h"

#include "base/Files.h"
#include "base/Text.h"
#include "base/Trace.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/AttributeList.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLChar.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>

namespace vxzel
{

namespace
{

/// A parser's buffers and tables only grow, so it is not kept after a document larger than this.
constexpr size_t kLargeDocument = 64 << 10;

void appendUtf8(CZelString& out, std::u16string_view text)
{
    if (std::ranges::all_of(text, [](char16_t unit) { return unit < 0x80; }))
    {
        const size_t start = out.size();
        out.resize(start + text.size());
        std::ranges::copy(text, out.data() + start);
        return;
    }
    const xercesc::TranscodeToStr utf8(text.data(), text.size(), "UTF-8");
    out.append(reinterpret_cast<const char*>(utf8.str()), utf8.length());
}

CZelString toUtf8(std::u16string_view text)
{
    CZelString out;
    appendUtf8(out, text);
    return out;
}

/// Whether the document says that it is in another encoding than UTF-8, in which it is read all the same.
bool declaresOtherEncoding(std::string_view document)
{
    if (document.starts_with("\xEF\xBB\xBF"))
        document.remove_prefix(3);
    if (!document.starts_with("<?xml") || document.size() < 6 || !std::isspace(static_cast<unsigned char>(document[5])))
        return false;
    std::string_view declaration = document.substr(0, document.find("?>"));
    const size_t at = declaration.find("encoding");
    if (at == declaration.npos)
        return false;
    declaration.remove_prefix(at + std::strlen("encoding"));
    declaration = vxTrim(declaration);
    if (!declaration.starts_with('='))
        return true;
    declaration = vxTrim(declaration.substr(1));
    const size_t end = declaration.empty() ? declaration.npos : declaration.find(declaration.front(), 1);
    return end == declaration.npos || !vxEqualsIgnoringCase(declaration.substr(1, end - 1), "UTF-8");
}

/// Whether the markup before the root element holds a DTD. The scanner in use would skip one without a word.
bool hasDtd(std::string_view document)
{
    for (size_t at = document.find('<'); at != document.npos; at = document.find('<', at))
    {
        const std::string_view markup = document.substr(at);
        if (markup.starts_with("<?"))
            at = document.find("?>", at + 2);
        else if (markup.starts_with("<!--"))
            at = document.find("-->", at + 4);
        else
            return markup.starts_with("<!");
    }
    return false;
}

class CTreeBuilder : public xercesc::HandlerBase
{
public:
    CXmlElement takeRoot() { return std::move(m_root); }

    void startElement(const XMLCh* name, xercesc::AttributeList& attributes) override
    {
        if (m_open.size() == kMaxXmlDepth)
            throw CXmlException("The elements are nested too deeply");
        CXmlElement& element = m_open.empty() ? m_root : m_open.back()->children.emplace_back();
        m_open.push_back(&element);
        m_text.clear();

        appendUtf8(element.name, name);
        element.attributes.reserve(attributes.getLength());
        for (XMLSize_t i = 0; i < attributes.getLength(); ++i)
            element.attributes.emplace_back(toUtf8(attributes.getName(i)), toUtf8(attributes.getValue(i)));
    }

    // The pieces are joined before they are transcoded, since one may end in the middle of a character.
    void characters(const XMLCh* text, XMLSize_t length) override { m_text.append(text, length); }

    void endElement(const XMLCh*) override
    {
        if (CXmlElement& element = *m_open.back(); element.children.empty())
            appendUtf8(element.text, m_text);
        m_open.pop_back();
    }

    void error(const xercesc::SAXParseException& fault) override { fatalError(fault); }

    void fatalError(const xercesc::SAXParseException& fault) override
    {
        throw CXmlException(vxFormat("Line %u, column %u: %s", fault.getLineNumber(), fault.getColumnNumber(),
                                     toUtf8(fault.getMessage())));
    }

private:
    CXmlElement m_root;
    std::vector<CXmlElement*> m_open;
    std::u16string m_text;
};

/// Xerces and the one parser of the process.
class CXerces
{
public:
    /// It is never destroyed, so that it also serves the destructors of static objects.
    static CXerces& instance()
    {
        static auto& xerces = *std::make_unique<CXerces>().release();
        return xerces;
    }

    CXerces() { xercesc::XMLPlatformUtils::Initialize(); }

    CXmlElement parse(std::string_view document)
    {
        const std::lock_guard lock(m_mutex);
        auto parser = m_parser ? std::move(m_parser) : makeParser();

        CTreeBuilder builder;
        parser->setDocumentHandler(&builder);
        parser->setErrorHandler(&builder);
        xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(document.data()), document.size(), u"");
        source.setCopyBufToStream(false);
        // Not the first bytes, nor the declaration, may make the reader take them for another encoding.
        source.setEncoding(u"UTF-8");
        parser->parse(source);

        if (document.size() < kLargeDocument)
            m_parser = std::move(parser);
        return builder.takeRoot();
    }

    bool isName(std::string_view utf8) const
    {
        const xercesc::TranscodeFromStr name(reinterpret_cast<const XMLByte*>(utf8.data()), utf8.size(), "UTF-8");
        return xercesc::XMLChar1_0::isValidName(name.str(), name.length());
    }

private:
    /// Its scanner checks only that a document is well formed: it has no code to read a DTD or to fetch an entity.
    static std::unique_ptr<xercesc::SAXParser> makeParser()
    {
        auto parser = std::make_unique<xercesc::SAXParser>();
        parser->useScanner(xercesc::XMLUni::fgWFXMLScanner);
        parser->setDoNamespaces(false);
        return parser;
    }

    std::mutex m_mutex;
    std::unique_ptr<xercesc::SAXParser> m_parser;
};

} // namespace

bool isXmlName(std::string_view name)
{
    const auto isFirst = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    };
    const auto isLater = [&](char c) { return isFirst(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; };
    if (name.empty())
        return false;
    if (isFirst(name.front()) && std::ranges::all_of(name, isLater))
        return true;
    return vxIsXmlText(name) && CXerces::instance().isName(name);
}

CXmlElement parseXml(std::string_view document)
{
    // Another encoding would hide a DTD from hasDtd.
    if (document.substr(0, 4).find('\0') != document.npos || declaresOtherEncoding(document))
        throw CXmlException("The document is not in UTF-8");
    if (hasDtd(document))
        throw CXmlException("A DTD is not allowed");
    try
    {
        return CXerces::instance().parse(document);
    }
    catch (const xercesc::XMLException& fault)
    {
        throw CXmlException(toUtf8(fault.getMessage()));
    }
}

CXmlElement parseXmlFile(const std::string& path)
{
    try
    {
        return parseXml(vxFileRead(path));
    }
    catch (const CXmlException& fault)
    {
        throw CXmlException(path + ": " + fault.getDetails());
    }
}

} // namespace vxzel
