#pragma once

#include "base/Trace.h"
#include "db/NovixException.h"
#include "db/SharedObject.h"

namespace novix::engine
{

template <class... Arguments>
[[noreturn]] void fail(vxStatus code, const char* format, const Arguments&... arguments)
{
    throw CNovixException(code, vxFormat(format, arguments...));
}

/// Runs `work` for an operation that answers a status, and gives the text of its failure to `reason`.
template <class Work>
vxStatus statusOf(std::string& reason, Work&& work)
{
    try
    {
        work();
        return vxS_OK;
    }
    catch (const CNovixException& exception)
    {
        reason = exception.what();
        VX_TRACE(g_szNOVI_TDERROR, exception.GetCode() == NOVI_E_STORAGE ? 0 : 1, "%s", reason);
        return exception.GetCode();
    }
}

template <class Work>
vxStatus statusOf(Work&& work)
{
    std::string reason;
    return statusOf(reason, work);
}

} // namespace novix::engine
