#pragma once

#include "CZelFlatObjectFieldProps.h"
#include "base/RecordSet.h"

class CZelResultSetElement;

namespace vxzelutils
{
class CFeaturesCache;
}

namespace vxzelserver
{

/// The server's configuration: the configured queries, aliases and defaults, what the schema says of handlers, and the
/// schemas that clients are given. Failures are vxzel::CZelException, or std::system_error when a file cannot be
/// written.
struct IZelServerConfigManager : vxIUnknown
{
    /// The framework class that shows objects of a database class by default. vxE_FAIL, with `a_sClassName` untouched,
    /// when the schema names none.
    virtual vxStatus getDefaultClassName(const vxzel::CZelString& a_sPrimaryClassName,
                                         vxzel::CZelString& a_sClassName) const = 0;

    /// The class id of the class's own handler component, or else that of the default handler. It never fails.
    virtual vxStatus getHandlerId(const vxzel::CZelString& a_sClassName, tag_vxGUID& a_oHandlerId) const = 0;

    /// The self-contained XSD of a dynamic class that was made since the start.
    virtual void getDynamicSchema(const vxzel::CZelString& a_sSchemaName, std::string& a_sSchema) const = 0;

    /// The XSD of every class, dynamic ones included. From now on the client counts as holding them all.
    virtual void getFullSchema(const CkrsetSP& a_spClientSet, std::string& a_sSchema) = 0;

    /// The digest of what getFullSchema gives.
    virtual std::string getSchemaMD5() = 0;

    /// False only for a dynamic class that was made while the client was connected and has not been sent to it.
    virtual bool isSchemaOnClient(const CkrsetSP& a_spClientSet, const vxzel::CZelString& a_sClassName) const = 0;

    /// Throws unless isSchemaOnClient is false.
    virtual void setSchemaOnClient(const CkrsetSP& a_spClientSet, const vxzel::CZelString& a_sClassName) = 0;

    /// The class that has exactly these fields, which is made and loaded when it is new. Identical fields count once.
    /// Fields that make no class throw, and leave nothing behind.
    virtual vxzel::CZelString getDynamicSchemaName(const CZelFieldPropsList& a_vFields) = 0;

    /// Takes out each element that names an alias, and appends the alias's elements.
    virtual void translateAliases(std::vector<CZelResultSetElement>& a_vResultSet) const = 0;

    /// Throws EntryNotFound for an unknown id.
    virtual const vxzel::CZelString& getQueryString(const vxzel::CZelString& a_sQueryId) const = 0;

    virtual const std::vector<CZelResultSetElement>& getDefaultResultSet() const = 0;

    /// Resolves the expression's macros, parses it and translates its aliases. Throws ResultSetSyntax.
    virtual void parseResultSet(const vxzel::CZelString& a_sExpression,
                                std::vector<CZelResultSetElement>& a_vResultSet) const = 0;

    /// The same, followed by the default elements that it does not name. An empty expression changes nothing.
    virtual void parseResultSetWithDefaults(const vxzel::CZelString& a_sExpression,
                                            std::vector<CZelResultSetElement>& a_vResultSet) const = 0;

    /// The type of a dereferenced column that names none, with its "vxo:" prefix.
    virtual const vxzel::CZelString& getDefaultClass() const = 0;

    virtual vxzelutils::CFeaturesCache& getFeaturesCache() const = 0;

    /// Empty for a query that lists none.
    virtual const std::vector<vxzel::CZelString>& getQueryTables(const vxzel::CZelString& a_sQueryId) const = 0;
};

using IZelServerConfigManagerSP = vxatlCComPtr<IZelServerConfigManager>;

} // namespace vxzelserver
