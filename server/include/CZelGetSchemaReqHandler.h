#pragma once

#include "CZelReqHandlerImpl.h"

/// get_schema: sends the whole schema, unless the client's "MD5" shows that it already holds it.
class CZelGetSchemaReqHandler final : public CZelReqHandlerImpl<CZelGetSchemaReqHandler>
{
public:
    static constexpr char kClass[] = "CZelGetSchemaReqHandler";
    using CZelReqHandlerImpl::CZelReqHandlerImpl;

    vxStatus innerHandleRequest(CkrsetSP a_spRequest) override;

private:
    vxStatus _sendSchema(const std::string& a_sMD5);
};
