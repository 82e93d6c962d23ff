#pragma once

// Members of a command or a reply.
inline constexpr char g_szNOVI_CMD_SUBJECT[] = "subject";
inline constexpr char g_szNOVI_CMD_OPERATION[] = "operation";
inline constexpr char g_szNOVI_CMD_BODY[] = "body";

// Members of a body.
inline constexpr char g_szDATABASE[] = "database";
inline constexpr char g_szNOVI_REFUID[] = "uid";
inline constexpr char g_szNOVI_NAME[] = "name";
inline constexpr char g_szNOVI_TABLE[] = "table";
inline constexpr char g_szNOVI_UTABLE[] = "table";

// Members of a client set.
inline constexpr char g_szNOVI_SESSION[] = "session";
inline constexpr char g_szNOVI_SESSION_ID[] = "session_id";
inline constexpr char g_szNOVI_GSOAP_CONNECTION[] = "web_service_connection";
inline constexpr char g_szNOVI_GSOAP_SESSION_ID[] = "web_service_session_id";
inline constexpr char g_szNOVI_SSO_ORIGINAL_GSOAP_TOKEN[] = "single_sign_on_token";
