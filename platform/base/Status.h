#pragma once

#include <string>

/// The outcome of a call across a component boundary. Negative values are failures.
using vxStatus = int;

inline constexpr vxStatus vxS_OK = 0;
inline constexpr vxStatus vxS_FALSE = 1;
inline constexpr vxStatus vxE_NOTIMPL = static_cast<vxStatus>(0x80004001);
inline constexpr vxStatus vxE_NOINTERFACE = static_cast<vxStatus>(0x80004002);
inline constexpr vxStatus vxE_POINTER = static_cast<vxStatus>(0x80004003);
inline constexpr vxStatus vxE_FAIL = static_cast<vxStatus>(0x80004005);
inline constexpr vxStatus vxE_UNEXPECTED = static_cast<vxStatus>(0x8000FFFF);
inline constexpr vxStatus vxE_NOAGGREGATION = static_cast<vxStatus>(0x80040110);
inline constexpr vxStatus vxE_CLASSNOTAVAILABLE = static_cast<vxStatus>(0x80040111);
inline constexpr vxStatus vxE_INVALIDARG = static_cast<vxStatus>(0x80070057);

constexpr bool vxFailed(vxStatus status)
{
    return status < 0;
}

/// Passes a failing status up to the caller.
#define VX_RETURN_IF_FAILED(call)                                                                                      \
    do                                                                                                                 \
    {                                                                                                                  \
        if (const vxStatus vxFailure = (call); vxFailed(vxFailure))                                                    \
            return vxFailure;                                                                                          \
    } while (false)

/// The text of the exception being handled, whatever its type. Call it only inside a catch block.
/// An exception that was thrown as a pointer to a std::exception is freed.
std::string vxDescribeCurrentException();

/// Reports the exception being handled as an error of `context`, and answers vxE_FAIL.
vxStatus vxReportCurrentException(const char* context) noexcept;

/// The exception boundary: runs `work` and reports whatever it throws instead of letting it out.
/// For the event loop, calls into add-ons, and destructors.
template <class Work>
vxStatus vxGuard(const char* context, Work&& work) noexcept
{
    try
    {
        work();
        return vxS_OK;
    }
    catch (...)
    {
        return vxReportCurrentException(context);
    }
}
