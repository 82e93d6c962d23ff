/*
 * Helps tests of the query language: one function parses a lone condition inside a fixed SELECT,
 * the other hands back the exception that a callable throws.
 */
#pragma once

#include "Parsing.h"
#include "framework/Exception.h"
#include "support/Texts.h"

#include <gtest/gtest.h>

inline IZelQueryDefinitionSP where(const std::string& condition)
{
    return parse("SELECT a FROM t WHERE " + condition);
}

/// The exception that `work` must throw.
template <class Work>
vxzel::CZelException thrownBy(Work work)
{
    try
    {
        work();
    }
    catch (const vxzel::CZelException& exception)
    {
        return exception;
    }
    return vxzel::CZelException(vxzel::EZelExceptionCode::Unspecified, "nothing was thrown");
}
