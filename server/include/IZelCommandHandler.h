#pragma once

#include "IZelFramework.h"
#include "framework/Object.h"

namespace vxzel
{

/// How a plug-in answers its command. It may keep this, and answer later on the event loop.
struct IZelReply : vxIUnknown
{
    /// Sends nothing, and keeps the server from answering in the plug-in's place.
    virtual void markReplied(IZelObjectSP a_spObject, bool a_bFinal) = 0;

    /// `a_spObject` may be empty. One that is not of the command's reply class is refused by throwing a pointer to a
    /// new CZelException, which whoever catches it must delete. A final reply rolls back what is not committed.
    virtual void sendReply(IZelObjectSP a_spObject, bool a_bFinal) = 0;

    virtual bool isReplied() const = 0;
};

using IZelReplySP = vxatlCComPtr<IZelReply>;

} // namespace vxzel

/// A component that runs a plug-in command. One is made for each request.
struct IZelCommandHandler : vxIUnknown
{
    static constexpr tag_vxGUID IID = vxGuid("{BFF5DC56-B8E6-458A-AEBF-438BFCCF21E8}");

    virtual void init(IZelFrameworkSP a_spFramework) = 0;

    /// Runs in the request's default transaction. When it returns without having replied, the client gets an empty
    /// result. `a_spArgument` is empty for a command that takes none.
    virtual void handle(vxzel::IZelObjectSP a_spArgument, vxzel::IZelReplySP a_spReply) = 0;
};
