// Helpers of the constraint tests: rule files compiled from source text, and
// the sample model with its control table.
#pragma once
#include "uifixture.h"
#include "zpdtest.h"
#include "constraints/constr.h"
#include "constraints/constrctl.h"
#include "constraints/constreval.h"

#include <string>
#include <vector>

// A rule file held in memory and read into a model.
struct RuleBytes {
    std::vector<uint8_t> bytes;
    int Read(CONSTRFILE *out)
    {
        ZPDFILE f;
        ZpdAttachBuffer(&f, bytes.empty() ? nullptr : bytes.data(), (DWORD)bytes.size());
        return ReadConstraintFile(&f, out);
    }
};

inline RuleBytes CompileRules(const std::string &rules)
{
    return RuleBytes{zpdtest::CompileText("rules.zpds", "@file = PDUICORE\n" + rules)};
}

// The sample model with the control table built from it.
class SampleTable : public UiModelTest {
protected:
    void SetUp() override
    {
        UiModelTest::SetUp();
        LoadSample();
        table_ = BuildControlTable(&model_, ui_);
        ASSERT_NE(table_, nullptr);
    }
    void TearDown() override
    {
        DestroyControlTable(table_);
        UiModelTest::TearDown();
    }
    LONG Row(const char *kw, const char *option = "") const
    {
        for (LONG i = 0; i < table_->nRows; i++) {
            const CTRLITEM &r = table_->pRows[i];
            if (Narrow(r.szKeyword) == kw && Narrow(r.szOption) == option)
                return i;
        }
        return -1;
    }
    static std::string Narrow(const WCHAR *w)
    {
        std::string s;
        for (int i = 0; i < 32 && w[i]; i++)
            s += (char)w[i];
        return s;
    }
    CTRLTABLE *table_ = nullptr;
};
