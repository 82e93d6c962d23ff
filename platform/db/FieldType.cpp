#include "db/FieldType.h"

#include <iterator>

const char* novix::NovixGetTypeName(EFieldValueType type)
{
    constexpr const char* kNames[] = {"none",  "string", "boolean", "int32",     "uint32",
                                      "int64", "uint64", "object",  "reference", "container"};
    const auto index = static_cast<std::size_t>(type);
    return index < std::size(kNames) ? kNames[index] : "unknown";
}
