#pragma once

#include "CZelBaseReqHandler.h"
#include "IZelLiveEntityNotifMsgSender.h"

/// What the two kinds of sender share, and the one place where notification messages are written.
///
/// A sender holds its request handler, and with it the open request. Releasing a sender that has a live id ends that
/// request with an "end_message", unless the sender is permanent or its last message was sent.
template <class Interface>
class CZelLiveEntityNotifMsgSender : public vxatlCComObjectRootEx<Interface>
{
public:
    ~CZelLiveEntityNotifMsgSender() override;

    void setLiveID(vxzel::CZelString a_sLiveID) override;
    void setLastMessageSent() override { m_bLastMessageSent = true; }
    void resetLastMessageSent() override { m_bLastMessageSent = false; }

    void sendDerefAdd(const vxzel::CZelString& a_sMainUid, const vxzel::CZelFieldPath& a_oPath,
                      const vxzel::IZelObjectSP& a_spObject) override;
    void sendDerefUpdate(const vxzel::CZelString& a_sMainUid, const vxzel::CZelFieldPath& a_oPath,
                         const vxzel::IZelObjectSP& a_spObject) override;
    void sendDerefDelete(const vxzel::CZelString& a_sMainUid, const vxzel::CZelFieldPath& a_oPath,
                         const vxzel::CZelString& a_sDerefUid) override;

    const std::string& getPlexaSessionID() const override { return m_sPlexaSessionID; }
    const std::string& getSessionID() const override { return m_sSessionID; }
    const std::string& getSoapToken() const override { return m_sSoapToken; }
    bool isPrivateDB() const override { return m_bPrivateDB; }
    bool isDummy() const override { return !m_spReqHandler; }

protected:
    CZelLiveEntityNotifMsgSender(CZelBaseReqHandlerSP a_spReqHandler, bool a_bPermanent);

    bool _isPermanent() const { return m_bPermanent; }
    void _removePermanence();

    // Only a permanent sender uses `a_sLiveID`.
    void _sendObjectToClient(std::string_view a_sMessageType, const vxzel::IZelObject& a_oObject,
                             std::string_view a_sLiveID = {});
    void _sendObjectDelete(std::string_view a_sUid, bool a_bLast, std::string_view a_sLiveID = {});

private:
    bool _maySend(const char* a_szName) const;
    void _sendDerefObjectToClient(std::string_view a_sMessageType, const vxzel::CZelFieldPath& a_oPath,
                                  const vxzel::IZelObject& a_oObject);
    void _sendDeletion(const char* a_szName, const CZelMessageReply& a_oMessage);
    void _sendEndMessage();

    vxzel::CZelString m_sLiveID;
    CZelBaseReqHandlerSP m_spReqHandler;
    std::string m_sPlexaSessionID;
    std::string m_sSessionID;
    std::string m_sSoapToken;
    bool m_bPrivateDB = false;
    bool m_bLastMessageSent = false;
    bool m_bPermanent;
};

// The values of "message_type" that carry an object.
inline constexpr char g_szMESSAGE_TYPE_OBJECT_ADD[] = "object_add";
inline constexpr char g_szMESSAGE_TYPE_OBJECT_UPDATE[] = "object_update";
inline constexpr char g_szMESSAGE_TYPE_QUERY_RESET[] = "query_reset";
