#include "QZConfig.h"

#include <cstdint>
#include <utility>

namespace {

constexpr std::pair<int32_t, bool> kProductBools[] = {
    {2, true},
    {7, false},
    {9, false},
    {13, false},
    {14, false},
    {15, false},
    {16, false},
    {18, false},
    {24, false},
    {26, true},
    {27, false},
    {30, false},
    {31, true},
    {32, true},
    {35, true},
    {37, false},
    {38, false},
    {39, false},
    {40, false},
    {41, false},
    {42, true},
    {44, true},
    {45, true},
    {46, true},
    {47, true},
    {48, true},
    {50, false},
    {51, false},
    {52, false},
    {53, false},
    {54, true},
    {55, false},
};

constexpr std::pair<int32_t, int32_t> kProductInts[] = {
    {0, 4},
    {1, 4},
    {2, 4},
    {5, 0},
    {6, 0},
    {13, 14},
    {14, 640},
    {15, 480},
    {16, 120},
    {17, 98},
    {18, 220},
    {19, 160},
    {20, 65},
    {21, 3},
    {22, 125},
    {23, 125},
    {24, 2},
    {25, 2},
    {26, 36},
    {27, 36},
};

constexpr std::pair<int32_t, const char16_t*> kProductStrings[] = {
    {2, u"plp"},
    {3, u"*.plp"},
    {4, u"pld"},
    {20, u"Pellar - Libraries 1.0"},
    {22, u"help/full/help.html"},
};

} // namespace

QZConfig::QZConfig(std::function<int()> phase)
    : m_phase(std::move(phase))
{ }

bool QZConfig::IsAnimationSetValid(int sceneCount, std::vector<int> frames, std::vector<int> levels) const
{
    return IsAnimationSetValidInPhase(m_phase ? m_phase() : 0, sceneCount, frames, levels);
}

bool QZConfig::IsAnimationSetValidInPhase(
    int phase, int sceneCount, const std::vector<int>& frames, const std::vector<int>& levels)
{
    if (sceneCount != 1 || frames.size() != 1 || levels.size() != 1)
        return false;
    switch (phase) {
    case 1:
        return frames[0] <= 3 && levels[0] <= 2;
    case 2:
        return levels[0] <= 1;
    case 3:
        return levels[0] <= 2;
    default:
        return true;
    }
}

UT_String QZConfig::BuildProductName() const
{
    return BuildProductNameText();
}

UT_String QZConfig::BuildProductNameText() const
{
    return UT_String(u"Pellar");
}

UT_String QZConfig::GetVersionText() const
{
    return UT_String(u"1.0");
}

UT_String QZConfig::BuildRegistryHeader() const
{
    return UT_String(u"Software\\Zarvex Animation Inc.\\Pellar 1.0\\");
}

UT_String QZConfig::Build_DD_MineType() const
{
    return UT_String(u"application/pellar.dd");
}

void QZConfig::OverwriteConfigs()
{
    for (const auto& [key, value] : kProductBools)
        SetConfig(BoolConfig_t {key}, value);
    for (const auto& [key, value] : kProductInts)
        SetConfig(IntConfig_t {key}, value);
    for (const auto& [key, value] : kProductStrings)
        SetConfig(StringConfig_t {key}, UT_String(value));
    CheckConfigs();
}
