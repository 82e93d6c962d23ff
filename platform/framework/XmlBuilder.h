#pragma once

#include "framework/Types.h"

namespace vxzelutils
{

/// Is told of an XML document piece by piece, in document order. The base ignores everything.
class CZelXmlProductsBuilder
{
public:
    virtual ~CZelXmlProductsBuilder() = default;

    /// Once it is true, the rest of the document is skipped.
    virtual bool isDone() const { return false; }

    /// The start of an element that has child elements.
    virtual void newElement(const vxzel::CZelString& /*name*/) {}

    /// An element without child elements. Its text comes without the white space around it.
    virtual void addElement(const vxzel::CZelString& /*name*/, const vxzel::CZelString& /*text*/) {}

    /// An attribute of the element that was announced last.
    virtual void addAttribute(const vxzel::CZelString& /*name*/, const vxzel::CZelString& /*value*/) {}

    /// The end of an element that has child elements.
    virtual void backToParent(const vxzel::CZelString& /*name*/) {}
};

/// Reads a file into `builder`. When `folder` or `file` is empty, the other is the whole path.
/// Throws vxzel::CXmlException, before the builder has heard anything, for a document that is not well formed, and
/// std::system_error for a file that cannot be read.
void parseXMLFile(const std::string& folder, const std::string& file, CZelXmlProductsBuilder& builder);

} // namespace vxzelutils
