#pragma once

#include <string>
#include <vector>

namespace vxzelutils
{

/// An installed plugin: a folder under plugins/ of the configuration folder.
struct CPluginInfo
{
    std::string name;
    std::string folder;
};

/// Is shown each plugin by createPluginProducts.
class CPluginConfigBuilder
{
public:
    virtual ~CPluginConfigBuilder() = default;

    virtual void onPlugin(const CPluginInfo& plugin) = 0;
};

/// Shows each plugin to several builders, which it does not own, in the order in which they were added.
class CPluginConfigBuilderContainer final : public CPluginConfigBuilder
{
public:
    void addPluginConfigBuilder(CPluginConfigBuilder& builder) { m_builders.push_back(&builder); }

    void onPlugin(const CPluginInfo& plugin) override
    {
        for (auto* builder : m_builders)
            builder->onPlugin(plugin);
    }

private:
    std::vector<CPluginConfigBuilder*> m_builders;
};

/// Walks the installed plugins in the order of their names. An exception of the builder ends the walk.
void createPluginProducts(CPluginConfigBuilder& builder);

} // namespace vxzelutils
