#pragma once

#include "IZelLiveEntity.h"
#include "IZelLiveQueryNotifMsgSender.h"

enum class EZelLiveQueryKind
{
    Live = 0,
    Paged = 2
};

enum class EZelQueryNotification
{
    ObjectAdded = 1,
    QueryReset = 2
};

/// What live queries and paged live queries share. Failures are vxzel::CZelException.
struct IZelLiveQueryEntityBase : IZelLiveEntity
{
    /// A paged live query may have none.
    virtual const IZelQueryDefinitionSP& getQueryDefinition() const = 0;

    /// A session that runs the query twice has two senders.
    virtual void addNotifMessageSender(const IZelLiveQueryNotifMsgSenderSP& a_spSender) = 0;

    /// Erases the session's first sender, and throws when it has none. A marked sender sends no "end_message".
    virtual void eraseNotifMessageSender(const std::string& a_sPlexaSessionID, bool a_bMarkLastMessageSent) = 0;
    /// Erases that very sender; false when the query does not hold it.
    virtual bool takeBackNotifMessageSender(const IZelLiveQueryNotifMsgSender& a_oSender) = 0;
    virtual bool hasNotifMessageSenders() const = 0;
    virtual bool hasNotifMessageSender(const std::string& a_sPlexaSessionID) const = 0;
    virtual void notifyAllSenders(const vxzel::IZelObjectSP& a_spObject, EZelQueryNotification a_eKind) = 0;

    virtual bool isObjectInQuery(const vxzel::CZelString& a_sUid) const = 0;
    virtual EZelLiveQueryKind getLiveQueryKind() const = 0;
    virtual void removeLiveObjectEntity(const vxzel::CZelString& a_sUid) = 0;
    virtual bool isCountQuery() const = 0;
};

using IZelLiveQueryEntityBaseSP = vxatlCComPtr<IZelLiveQueryEntityBase>;
