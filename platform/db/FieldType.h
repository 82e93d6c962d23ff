#pragma once

namespace novix
{

enum class EFieldValueType
{
    /// An unset field.
    None = 0,
    String = 1,
    Bool = 2,
    Int32 = 3,
    UInt32 = 4,
    Int64 = 5,
    UInt64 = 6,
    /// An owned object.
    Object = 7,
    Reference = 8,
    Container = 9
};

const char* NovixGetTypeName(EFieldValueType type);

} // namespace novix
