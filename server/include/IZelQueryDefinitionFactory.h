/*
 * Lets the parser obtain query definitions through an interface, one per SELECT, and join two of
 * them into a union.
 */
#pragma once

#include "IZelQueryDefinition.h"

namespace vxzelserver
{

/// Makes the definitions that the parser fills.
struct IZelQueryDefinitionFactory
{
    virtual ~IZelQueryDefinitionFactory() = default;

    virtual IZelQueryDefinitionSP createQueryDefinition() const = 0;
    // Operand order matters, since the union presents the left one's columns.
    virtual IZelQueryDefinitionSP createUnionQueryDefinition(const IZelQueryDefinitionSP& a_spLeft,
                                                             const IZelQueryDefinitionSP& a_spRight) const = 0;
};

} // namespace vxzelserver
