#pragma once

#include "base/RecordSet.h"
#include "framework/Types.h"

namespace vxzel
{

/// What a client sends as "VIP" to steer the validation of its objects.
class CZelValidationInputParameters : public vxatlCComObjectRootEx<>
{
public:
    void fromKrset(CkrsetSP parameters) { m_parameters = std::move(parameters); }
    /// Empty when the client sent none.
    const CkrsetSP& getParameters() const { return m_parameters; }

private:
    CkrsetSP m_parameters;
};

using CZelValidationInputParametersSP = vxatlCComPtr<CZelValidationInputParameters>;

CZelValidationInputParametersSP vxzelCreateValidationInputParameters();

/// The findings of a validation.
struct IZelResultContainer : vxIUnknown
{
    virtual bool hasErrors() const = 0;
    virtual void addError(CZelString uid, CZelString field, CZelString message) = 0;

    /// A list of {"uid", "field", "message"}.
    virtual CkrsetSP toKrset() const = 0;
    /// The errors in one line.
    virtual CZelString toString() const = 0;
};

using IZelResultContainerSP = vxatlCComPtr<IZelResultContainer>;

IZelResultContainerSP vxzelCreateResultContainer();

} // namespace vxzel
