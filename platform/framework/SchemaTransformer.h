#pragma once

#include "framework/SchemaWriter.h"

#include <memory>

namespace schemautils
{

/// Is shown each top-level item of a schema, and may change it in place. The base changes nothing.
class CZelSchemaTransformation
{
public:
    virtual ~CZelSchemaTransformation() = default;

    virtual void onSimpleType(CSimpleTypeInfo /*type*/) {}
    virtual void onComplexType(CComplexTypeInfo /*type*/) {}
    virtual void onSingleElement(CFieldInfo /*element*/) {}
    virtual void onIncludeElement(CSchemaItemInfo /*include*/) {}
};

/// Transformations, in the order in which they are applied.
class CZelSchemaTransformationsContainer
{
public:
    void add(std::unique_ptr<CZelSchemaTransformation> transformation)
    {
        m_transformations.push_back(std::move(transformation));
    }

    auto begin() const { return m_transformations.begin(); }
    auto end() const { return m_transformations.end(); }

private:
    std::vector<std::unique_ptr<CZelSchemaTransformation>> m_transformations;
};

/// Rewrites one schema file into another. It fails as CSchemaWriter does.
class CZelSchemaTransformer
{
public:
    void initSchemaWriter(const std::string& path) { m_writer.deserialize(path); }
    void transformSchema(const CZelSchemaTransformationsContainer& transformations);
    void writeNewSchema(const std::string& path) const { m_writer.serialize(path); }

private:
    CSchemaWriter m_writer;
};

} // namespace schemautils
