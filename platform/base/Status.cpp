#include "base/Status.h"

#include "base/Trace.h"

#include <exception>
#include <memory>

std::string vxDescribeCurrentException()
{
    try
    {
        throw;
    }
    catch (const std::exception& exception)
    {
        return exception.what();
    }
    catch (std::exception* thrown)
    {
        const std::unique_ptr<std::exception> exception(thrown);
        return exception ? exception->what() : "null exception";
    }
    catch (...)
    {
        return "exception of an unknown type";
    }
}

vxStatus vxReportCurrentException(const char* context) noexcept
{
    vxError("%s: %s", context, vxDescribeCurrentException());
    return vxE_FAIL;
}
