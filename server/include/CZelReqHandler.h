#pragma once

#include "CZelReqHandlerImpl.h"
#include "CommandDefs.h"
#include "IZelCommandHandler.h"

namespace vxzel
{

/// Hands a plug-in command to the component that its definition names, and makes sure that the client gets an answer.
class CZelReqHandler final : public CZelReqHandlerImpl<CZelReqHandler, IZelReply>
{
public:
    static constexpr char kClass[] = "CZelReqHandler";
    static void traceDestroyed() { ZEL_TRACE(3, "CZelReqHandler::~CZelReqHandler"); }

    /// The first one of the process reads the definitions.
    explicit CZelReqHandler(IZelFrameworkSP a_spFramework);

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;

    void markReplied(IZelObjectSP, bool) override { m_bReplied = true; }
    void sendReply(IZelObjectSP a_spObject, bool a_bFinal) override;
    bool isReplied() const override { return m_bReplied; }

private:
    bool isOfClassOrDerived(const CZelString& a_sClassName, const CZelString& a_sBaseName) const;
    /// Empty when it has sent the final reply.
    IZelObjectSP _buildArgumentOrRefuse(const CkrsetSP& a_spSet, const CZelString& a_sType);

    bool m_bReplied = false;
    const CommandDefs::CommandDef* m_pDefinition = nullptr;
};

} // namespace vxzel
