#pragma once

#include "db/Transaction.h"
#include "framework/ResultCode.h"

namespace vxzelutils
{

/// The id of the client's connection; every kind of connection has one.
const std::string& getClientSetSessionId(const CkrsetSP& clientSet);

/// Whether the client came through the management web service.
bool isGsoapSession(const CkrsetSP& clientSet);

/// Whether a change record comes from a view with a draft of its own.
bool isPrivateDB(const CkrsetSP& changeSet);

/// Starts `transaction` on the adapter; on failure says why.
vxStatus InitNovixTransaction(const CNovixServerAdapterSP& adapter, novix::CTransaction& transaction, ResultCode& code,
                              vxzel::CZelString& errorText);

} // namespace vxzelutils
