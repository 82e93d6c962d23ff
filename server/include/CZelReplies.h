#pragma once

#include "base/RecordSet.h"
#include "framework/ResultCode.h"

#include <optional>

// The forms of a reply beside the code reply, written where they are sent:
//
//     sendZelResult(CZelMessageReply{.messageType = "end_message", .liveId = m_sLiveID});
//
// Members are written in the order of the fields, each only when it is given. An empty text is given.

using CZelReplyText = std::optional<std::string_view>;

inline constexpr char g_szMESSAGE_TYPE_RESULT[] = "result";

// Members that more than one command reads or writes.
inline constexpr char g_szOBJECT[] = "object";
inline constexpr char g_szOBJECT_TYPE[] = "object_type";
inline constexpr char g_szLIVE_ID[] = "liveID";
inline constexpr char g_szMD5[] = "MD5";
inline constexpr char g_szLOCK[] = "lock";
inline constexpr char g_szSERVER_PAGE_ID[] = "server_page_id";

/// One object, after a "result_code".
struct CZelObjectReply
{
    ResultCode code = ResultCode::Success;
    CZelReplyText objectType;
    CZelReplyText md5;
    CkrsetSP object;
    CZelReplyText messageType;
    CZelReplyText liveId;
    CZelReplyText fieldPath;
    CZelReplyText mainUid;
    CZelReplyText lock;
    bool isFinal = true;
};

/// A container of objects or an event, without a "result_code".
struct CZelResultReply
{
    CkrsetSP object;
    CkrsetSP schema;
    CZelReplyText messageType;
    CZelReplyText liveId;
    CZelReplyText pageStart;
    CZelReplyText serverPageId;
    CZelReplyText count;
    bool isFinal = true;
};

/// A notification that carries no object, without a "result_code".
struct CZelMessageReply
{
    CZelReplyText messageType;
    CZelReplyText mainUid;
    CZelReplyText liveId;
    CZelReplyText fieldPath;
    bool isFinal = true;
};

/// Says that a request was taken, and leaves it open.
inline constexpr CZelMessageReply g_oOPEN_REPLY{.mainUid = "", .liveId = "", .fieldPath = "", .isFinal = false};
