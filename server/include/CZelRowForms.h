#pragma once

#include "framework/RecordSets.h"

/// Rows whose forms a reply makes as it is written (krsource), a batch at a time.
class CZelRowSource : public krsource
{
public:
    bool next(krset& a_oBatch) final
    {
        // Enough rows for the writing of a batch to cost nothing beside them, few enough that their forms take a few
        // hundred KiB.
        constexpr size_t kBatchRows = 256;
        // Grown row by row, the list of a batch cost about 50 instructions a row.
        a_oBatch.reserve(kBatchRows);
        for (size_t l_uRow = 0; l_uRow < kBatchRows && !isDone(); ++l_uRow)
            a_oBatch.append({}, makeForm());
        return !a_oBatch.members().empty();
    }

protected:
    virtual bool isDone() const = 0;
    /// The form of the next row. What it throws, the reply fails with.
    virtual CkrsetSP makeForm() = 0;
};

/// Rows whose forms a reply makes as it is written, each row's object going once its form is made.
class CZelRowForms : public CZelRowSource
{
protected:
    /// The object of the next row. What it throws, the reply fails with.
    virtual vxzel::IZelObjectSP makeObject() = 0;

private:
    CkrsetSP makeForm() final { return vxzel::zelObject2krset(*makeObject()); }
};
