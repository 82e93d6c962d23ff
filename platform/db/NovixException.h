#pragma once

#include "base/Status.h"

#include <stdexcept>
#include <string>

namespace novix
{

/// No object has that UID or name in the caller's view.
inline constexpr vxStatus NOVI_E_NOT_FOUND = static_cast<vxStatus>(0x800415A1);
/// An unknown database, table, class or field, a value of the wrong type, or a malformed UID or name.
inline constexpr vxStatus NOVI_E_INVALID = static_cast<vxStatus>(0x800415A2);
inline constexpr vxStatus NOVI_E_DUPLICATE_NAME = static_cast<vxStatus>(0x800415A3);
/// A reference without a target, or the deletion of a strong reference's target.
inline constexpr vxStatus NOVI_E_BROKEN_REFERENCE = static_cast<vxStatus>(0x800415A4);
/// A condition that does not parse, or is too deep or too large.
inline constexpr vxStatus NOVI_E_BAD_CONDITION = static_cast<vxStatus>(0x800415A5);
/// The connection or the transaction may not write, or the session is gone.
inline constexpr vxStatus NOVI_E_READ_ONLY = static_cast<vxStatus>(0x800415A6);
/// Another session holds the object, which therefore cannot be deleted or locked.
inline constexpr vxStatus NOVI_E_LOCKED = static_cast<vxStatus>(0x800415A7);
/// Another session holds the object or the whole database, so nothing can be written there.
inline constexpr vxStatus NOVI_E_LOCKED_FOR_UPDATE = static_cast<vxStatus>(0x800415A8);
/// The session does not hold the lock that it asks to release.
inline constexpr vxStatus NOVI_E_NOT_LOCKED = static_cast<vxStatus>(0x800415A9);
/// The file cannot be read or written, or is damaged.
inline constexpr vxStatus NOVI_E_STORAGE = static_cast<vxStatus>(0x800415AA);

/// Thrown by every failing operation of the object-access layer. Its text names the object, field or value at fault.
class CNovixException : public std::runtime_error
{
public:
    CNovixException(vxStatus code, const std::string& text) : std::runtime_error(text), m_code(code) {}

    vxStatus GetCode() const { return m_code; }
    std::string ToString() const { return what(); }

private:
    vxStatus m_code;
};

} // namespace novix
