/*
 * Leads each transformation over the top-level items of a loaded schema, choosing the callback by
 * the item's element name and passing over other items.
 */
#include "framework/SchemaTransformer.h"

namespace schemautils
{

namespace
{

void apply(CZelSchemaTransformation& transformation, vxzel::CXmlElement& item)
{
    if (item.name == CSchemaWriter::SIMPLE_TYPE)
        transformation.onSimpleType(CSimpleTypeInfo(item));
    else if (item.name == CSchemaWriter::COMPLEX_TYPE)
        transformation.onComplexType(CComplexTypeInfo(item));
    else if (item.name == CSchemaWriter::ELEMENT)
        transformation.onSingleElement(CFieldInfo(item));
    else if (item.name == CSchemaWriter::INCLUDE)
        transformation.onIncludeElement(CSchemaItemInfo(item));
}

} // namespace

void CZelSchemaTransformer::transformSchema(const CZelSchemaTransformationsContainer& transformations)
{
    // Transformations form the outer loop, so each one sees the whole schema as its predecessors
    // left it.
    for (const auto& transformation : transformations)
        for (auto& item : m_writer.getItems())
            apply(*transformation, item);
}

} // namespace schemautils
