#pragma once

#include "UT_Config.h"

#include <functional>
#include <vector>

// The product configuration of Pellar: its identity, file extensions, default
// sizes and feature switches, and the limits on which projects each user
// level may open. `main` registers it before the application object exists.
class QZConfig : public UT_Config
{
public:
    // `phase` tells the application's current user level (0 while none is
    // chosen, else 1 to 3). It is asked for when a project is checked; without
    // one the level counts as 0.
    explicit QZConfig(std::function<int()> phase = {});

    // One scene with one frame count and one level count, limited by the
    // current user level.
    bool IsAnimationSetValid(int sceneCount, std::vector<int> frames, std::vector<int> levels) const override;
    static bool IsAnimationSetValidInPhase(
        int phase, int sceneCount, const std::vector<int>& frames, const std::vector<int>& levels);

    UT_String BuildProductName() const override;
    UT_String BuildProductNameText() const override;
    UT_String GetVersionText() const override;
    UT_String BuildRegistryHeader() const override;
    UT_String Build_DD_MineType() const override;

protected:
    void OverwriteConfigs() override;

private:
    std::function<int()> m_phase;
};
