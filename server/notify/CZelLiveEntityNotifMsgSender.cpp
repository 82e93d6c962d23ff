/*
 * Turns changes to a live object, or to the rows of a live query, into reply messages and sends
 * them through the request handler given at construction. Object and dereference messages are
 * built by makeObjectMessage, deletions go through _sendDeletion, and both paths ask _maySend
 * before they reach send. For main-object messages a permanent sender takes the live ID from the
 * caller, while any other sender uses the one stored by setLiveID, which therefore has to be set
 * before the first message. The destructor closes a live request that has not yet had its last
 * message.
 */
#include "CZelLiveEntityNotifMsgSender.h"

#include "IZelLiveObjectNotifMsgSender.h"
#include "IZelLiveQueryNotifMsgSender.h"
#include "framework/RecordSets.h"

using vxzel::CZelString;

namespace
{

constexpr char kObjectDelete[] = "object_delete";
constexpr char kDerefAdd[] = "deref_add";
constexpr char kDerefUpdate[] = "deref_update";
constexpr char kDerefDelete[] = "deref_delete";
constexpr char kEndMessage[] = "end_message";

/// The live id of a channel that another has replaced.
constexpr char kReplacedChannelID[] = "dummy";

// Leaves mainUid and fieldPath unset: _sendObjectToClient fills in the first and
// _sendDerefObjectToClient the second.
CZelObjectReply makeObjectMessage(std::string_view a_sMessageType, const vxzel::IZelObject& a_oObject,
                                  std::string_view a_sLiveID)
{
    return {.objectType = a_oObject.getClassName(),
            .object = vxzel::zelObject2krset(a_oObject),
            .messageType = a_sMessageType,
            .liveId = a_sLiveID,
            .isFinal = false};
}

// A failed result code is only traced, so a caller looping over several senders still reaches the
// next one. An exception from sendZelResult passes through to the caller.
template <class Message>
void send(const char* a_szName, CZelBaseReqHandler& a_oReqHandler, const Message& a_oMessage)
{
    if (vxFailed(a_oReqHandler.sendZelResult(a_oMessage)))
        ZEL_TRACE(0, "%s-->Failed to Send Notification!", a_szName);
}

} // namespace

template <class Interface>
CZelLiveEntityNotifMsgSender<Interface>::CZelLiveEntityNotifMsgSender(CZelBaseReqHandlerSP a_spReqHandler,
                                                                      bool a_bPermanent)
    : m_spReqHandler(std::move(a_spReqHandler)), m_bPermanent(a_bPermanent)
{
    // A null handler is accepted and gives a dummy sender: the session fields keep their initial
    // values, and _maySend later refuses each message.
    if (!m_spReqHandler)
        return;
    m_sPlexaSessionID = m_spReqHandler->getPlexaSessionID();
    m_sSessionID = m_spReqHandler->getSessionID();
    m_sSoapToken = m_spReqHandler->getSoapToken();
    m_bPrivateDB = m_spReqHandler->isPrivateDB();
}

template <class Interface>
CZelLiveEntityNotifMsgSender<Interface>::~CZelLiveEntityNotifMsgSender()
{
    // The closing message needs a live ID to name, so a sender that never got one ends silently;
    // so does a permanent sender. Destructors are noexcept by default, so an exception that
    // escaped here would terminate the process.
    if (m_spReqHandler && !m_bLastMessageSent && !m_bPermanent && !m_sLiveID.empty())
        vxGuard("ending a live request", [this] { _sendEndMessage(); });
}

template <class Interface>
void CZelLiveEntityNotifMsgSender<Interface>::_sendEndMessage()
{
    constexpr auto kName = "CZelLiveEntityNotifMsgSender::~CZelLiveEntityNotifMsgSender";
    try
    {
        send(kName, *m_spReqHandler, CZelMessageReply{.messageType = kEndMessage, .liveId = m_sLiveID});
    }
    catch (const vxzel::CZelException& l_oException)
    {
        ZEL_TRACE(4, "%s --> Caught ZEL Exception [%s]", kName, l_oException.getFullDataAsString());
    }
}

template <class Interface>
void CZelLiveEntityNotifMsgSender<Interface>::setLiveID(CZelString a_sLiveID)
{
    // A permanent sender serves many live IDs, one per call, so a stored one is refused. The
    // refusal is only traced and the caller is not told.
    if (m_bPermanent)
        ZEL_TRACE(1, "CZelLiveEntityNotifMsgSender::setLiveID --> Cannot set Live ID for Permanent Handler");
    else
        m_sLiveID = std::move(a_sLiveID);
}

template <class Interface>
void CZelLiveEntityNotifMsgSender<Interface>::_removePermanence()
{
    // Checked before anything changes, so a sender that is not permanent keeps its live ID when
    // this throws.
    if (!m_bPermanent)
        throw vxzel::CZelException(
            vxzel::EZelExceptionCode::DataInconsistency, {},
            "CZelLiveEntityNotifMsgSender::removePermanence - sender is not a permanent handler!");
    m_bPermanent = false;
    // From here on messages carry this ID instead of the caller's. As it is not empty, the
    // destructor will also send an end message with the live ID dummy, unless the last message is
    // marked as sent.
    m_sLiveID = kReplacedChannelID;
}

template <class Interface>
bool CZelLiveEntityNotifMsgSender<Interface>::_maySend(const char* a_szName) const
{
    // The two traces exclude each other: a sender that has no handler and is also marked as
    // finished reports only the finished state. The result is false in both cases.
    if (m_bLastMessageSent)
        ZEL_TRACE(1, "%s--> Last Message Already Send", a_szName);
    else if (!m_spReqHandler)
        ZEL_TRACE(1, "%s--> Dummy Notif Msg Sender is trying to send message", a_szName);
    return m_spReqHandler && !m_bLastMessageSent;
}

template <class Interface>
void CZelLiveEntityNotifMsgSender<Interface>::_sendObjectToClient(std::string_view a_sMessageType,
                                                                  const vxzel::IZelObject& a_oObject,
                                                                  std::string_view a_sLiveID)
{
    constexpr auto kName = "CZelLiveEntityNotifMsgSender::sendObjectToClient";
    if (!_maySend(kName))
        return;
    // The caller's live ID counts only for a permanent sender. With a stored ID of A and an
    // argument of B, a permanent sender writes B and any other writes A.
    auto l_oMessage = makeObjectMessage(a_sMessageType, a_oObject, m_bPermanent ? a_sLiveID : m_sLiveID);
    l_oMessage.mainUid = a_oObject.getUid();
    send(kName, *m_spReqHandler, l_oMessage);
}

template <class Interface>
void CZelLiveEntityNotifMsgSender<Interface>::_sendObjectDelete(std::string_view a_sUid, bool a_bLast,
                                                                std::string_view a_sLiveID)
{
    _sendDeletion("CZelLiveEntityNotifMsgSender::sendObjectDelete", {.messageType = kObjectDelete,
                                                                     .mainUid = a_sUid,
                                                                     .liveId = m_bPermanent ? a_sLiveID : m_sLiveID,
                                                                     .isFinal = a_bLast});
}

template <class Interface>
void CZelLiveEntityNotifMsgSender<Interface>::sendDerefAdd(const CZelString&, const vxzel::CZelFieldPath& a_oPath,
                                                           const vxzel::IZelObjectSP& a_spObject)
{
    // The object is dereferenced without a check, so a_spObject must not be null. The unnamed
    // first argument, the main object's UID, does not go into the message.
    _sendDerefObjectToClient(kDerefAdd, a_oPath, *a_spObject);
}

template <class Interface>
void CZelLiveEntityNotifMsgSender<Interface>::sendDerefUpdate(const CZelString&, const vxzel::CZelFieldPath& a_oPath,
                                                              const vxzel::IZelObjectSP& a_spObject)
{
    _sendDerefObjectToClient(kDerefUpdate, a_oPath, *a_spObject);
}

template <class Interface>
void CZelLiveEntityNotifMsgSender<Interface>::_sendDerefObjectToClient(std::string_view a_sMessageType,
                                                                       const vxzel::CZelFieldPath& a_oPath,
                                                                       const vxzel::IZelObject& a_oObject)
{
    constexpr auto kName = "CZelLiveEntityNotifMsgSender::sendDerefObjectToClient";
    if (!_maySend(kName))
        return;
    // The path text is a named local so that it outlives the send, whether the reply copies it or
    // only refers to it.
    const auto l_sPath = a_oPath.serialize();
    auto l_oMessage = makeObjectMessage(a_sMessageType, a_oObject, m_sLiveID);
    l_oMessage.fieldPath = l_sPath;
    send(kName, *m_spReqHandler, l_oMessage);
}

template <class Interface>
void CZelLiveEntityNotifMsgSender<Interface>::sendDerefDelete(const CZelString&, const vxzel::CZelFieldPath& a_oPath,
                                                              const CZelString& a_sDerefUid)
{
    const auto l_sPath = a_oPath.serialize();
    // Here mainUid holds the UID of the dereferenced object that went away, not that of the row it
    // hangs on; the field path tells where it was.
    _sendDeletion("CZelLiveEntityNotifMsgSender::sendDerefObjectDelete", {.messageType = kDerefDelete,
                                                                          .mainUid = a_sDerefUid,
                                                                          .liveId = m_sLiveID,
                                                                          .fieldPath = l_sPath,
                                                                          .isFinal = false});
}

template <class Interface>
void CZelLiveEntityNotifMsgSender<Interface>::_sendDeletion(const char* a_szName, const CZelMessageReply& a_oMessage)
{
    try
    {
        // Unlike the object messages, a deletion that raises a ZEL exception while being sent is
        // traced and goes no further. The reply is built by the caller, outside this try block.
        if (_maySend(a_szName))
            send(a_szName, *m_spReqHandler, a_oMessage);
    }
    catch (const vxzel::CZelException& l_oException)
    {
        ZEL_TRACE(4, "%s --> Caught ZEL Exception while extracting XML [%s]", a_szName,
                  l_oException.getFullDataAsString());
    }
}

// The member templates are defined in this source file, so other sources can link only against the
// instantiations named here. A sender for another interface needs its own line.
template class CZelLiveEntityNotifMsgSender<IZelLiveObjectNotifMsgSender>;
template class CZelLiveEntityNotifMsgSender<IZelLiveQueryNotifMsgSender>;
