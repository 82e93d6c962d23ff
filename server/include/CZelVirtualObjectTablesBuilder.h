#pragma once

#include "framework/Schema.h"

#include <map>

namespace vxzelserver
{

class CZelServerConfigManager;

/// The scan of the static schema at start-up. It fills the configuration manager's tables: the handler of each class
/// that names one (vxs:handlerID), and the class that shows each database class by default. That is the only class
/// with that vxs:primaryNoviClassName or, of several, the one marked vxs:defClassItf="true".
class CZelVirtualObjectTablesBuilder final : public vxzel::CZelSchemaProductsBuilder
{
public:
    explicit CZelVirtualObjectTablesBuilder(CZelServerConfigManager& a_oManager) : m_oManager(a_oManager) {}

    void setClassName(const vxzel::CZelString& a_sClassName) override;

    /// Throws IllegalClassId for a handler id that is not a GUID.
    void setAttributes(const vxzel::CXmlElement& a_oType) override;

    /// Hands the default classes to the manager; false, and nothing is handed over, when the schema leaves one unclear.
    bool getProduct();

    /// Why getProduct answered false.
    const vxzel::CZelString& getError() const { return m_sError; }

private:
    /// What has been seen of the classes that show one database class.
    enum class EState
    {
        NoItf,
        SingleZel,
        MultiZel,
        DefItf,
        Failed
    };

    void _handleHandlerId(const vxzel::CZelString& a_sHandlerId);
    void _handlePrimaryClass(const vxzel::CZelString& a_sPrimaryClass, bool a_bDefault);
    EState defItf(EState a_eState, const vxzel::CZelString& a_sPrimaryClass);
    EState nonDefItf(EState a_eState, const vxzel::CZelString& a_sPrimaryClass);

    std::map<vxzel::CZelString, EState> m_moStates;
    vxzel::CZelString m_sError;
    vxzel::CZelString m_sClassName;
    std::map<vxzel::CZelString, vxzel::CZelString> m_moProduct;
    CZelServerConfigManager& m_oManager;
};

} // namespace vxzelserver
