// This product's exposure-sheet settings for the exposure-sheet benchmarks,
// with the fixed scene length switchable.
#pragma once

#include "UT_Config.h"
#include "UT_ConfigKeys.h"

// Gives the configuration base class fixed identity strings and a fixed set of exposure-sheet
// settings, so that two instances differ only in whether scenes have a fixed length. The
// constructor just stores that choice; OverwriteConfigs reads it back, so it has to run on a fully
// constructed object, and writes it together with the constants.
class BenchExposureSheetConfig : public UT_Config
{
public:
    explicit BenchExposureSheetConfig(bool fixedLength)
        : m_fixedLength(fixedLength)
    { }
    UT_String BuildProductName() const override { return UT_String(u"Bench"); }
    UT_String BuildProductNameText() const override { return UT_String(u"Bench"); }
    UT_String GetVersionText() const override { return UT_String(u"1.0"); }
    UT_String BuildRegistryHeader() const override { return UT_String(u"Bench"); }
    UT_String Build_DD_MineType() const override { return UT_String(u"application/bench"); }

protected:
    void OverwriteConfigs() override
    {
        namespace K = UT_ConfigKey;
        SetConfig(K::kFixedLengthScenes, m_fixedLength);
        SetConfig(K::kDopeSheetScrollBarMode, false);
        SetConfig(K::kDopeSheetDisplayFlag, false);
        SetConfig(K::kDopeSheetFocusMark, false);
        SetConfig(K::kSizedCellThumbnails, true);
        SetConfig(K::kFramesAddedWhenMissing, 4);
        SetConfig(K::kFramesPerScene, 4);
        SetConfig(K::kColumnWidth, 120);
        SetConfig(K::kCellThumbnailRowHeight, 98);
        SetConfig(K::kCellThumbnailWidth, 220);
        SetConfig(K::kCellThumbnailHeight, 160);
        // Runs after the last SetConfig, so that the check sees the complete set of values and not
        // a half-written one.
        CheckConfigs();
    }

private:
    bool m_fixedLength;
};
