#include "framework/Object.h"

#include "base/Text.h"

namespace vxzel
{

namespace
{

class CZelRef final : public vxatlCComObjectRootEx<IZelRef>
{
public:
    const CZelString& getUid() const override { return m_uid; }
    void setUid(CZelString uid) override { m_uid = std::move(uid); }

private:
    CZelString m_uid;
};

} // namespace

IZelRefSP vxzelCreateRef()
{
    return vxMake<CZelRef>();
}

CZelFieldValue::CZelFieldValue() = default;

CZelFieldValue::CZelFieldValue(CZelString text, EZelValueType type) : m_type(type), m_text(std::move(text)) {}

CZelFieldValue::CZelFieldValue(const char* text) : CZelFieldValue(CZelString(text)) {}

CZelFieldValue::CZelFieldValue(bool value) : CZelFieldValue(value ? "true" : "false", EZelValueType::Bool) {}

CZelFieldValue::CZelFieldValue(std::uint32_t value) : CZelFieldValue(std::to_string(value), EZelValueType::UInt32) {}

CZelFieldValue::CZelFieldValue(const IZelRefSP& reference)
    : m_type(reference ? EZelValueType::Reference : EZelValueType::Nil), m_text(reference ? reference->getUid() : "")
{}

CZelFieldValue::CZelFieldValue(IZelObjectSP object)
    : m_type(object ? EZelValueType::Object : EZelValueType::Nil), m_object(std::move(object))
{}

std::int32_t CZelFieldValue::getAsInt32() const
{
    if (isNil())
        return 0;
    if (const auto number = vxParseNumber<std::int32_t>(m_text))
        return *number;
    throw CZelException(EZelExceptionCode::IllegalValue, "'" + m_text + "' is not a signed 32-bit number");
}

} // namespace vxzel
