#pragma once

#include "framework/Exception.h"
#include "framework/ResultCode.h"

inline constexpr char g_szGENERAL_ERROR[] = "General Error: Unspecified Error";

/// Why an operation failed: the "result_code", "err_string", "details" and "dbg_msg" of the reply.
struct CZelFailure
{
    ResultCode code = ResultCode::Success;
    /// When it is empty, the reply carries the code's own message.
    vxzel::CZelString userText;
    vxzel::CZelString details;
    vxzel::CZelString debugText;

    /// The exception's own code and texts.
    static CZelFailure from(const vxzel::CZelException& a_oException)
    {
        return {static_cast<ResultCode>(a_oException.getErrorCode()), a_oException.getUserMessage(),
                a_oException.getDetails(), a_oException.getDebugMessage()};
    }

    /// An exception with these texts, for a caller that has no status to answer.
    vxzel::CZelException toException(vxzel::EZelExceptionCode a_eCode, const char* a_szSource = __builtin_FILE(),
                                     int a_iLine = __builtin_LINE()) const
    {
        return vxzel::CZelException(a_eCode, userText, details, debugText, {}, a_szSource, a_iLine);
    }

    /// The general error, with what is known of it.
    static CZelFailure general(vxzel::CZelString a_sDebugText)
    {
        return {ResultCode::GeneralError, g_szGENERAL_ERROR, {}, std::move(a_sDebugText)};
    }
};
