/*
 * Supplies the product's settings and decides which projects a user level may open. The settings
 * stand in three tables, one for each value type, which OverwriteConfigs copies into the base
 * configuration before having it checked. The project check reads none of these tables: it depends
 * only on the level reported by the callback and on the counts passed in.
 */
#include "QZConfig.h"

#include "UT_ConfigKeys.h"

#include <cstdint>
#include <utility>

namespace {

namespace K = UT_ConfigKey;

// A key that is not listed here is not touched by OverwriteConfigs and keeps the value the base
// class holds for it.
constexpr std::pair<UT_Config::BoolConfig_t, bool> kProductBools[] = {
    {K::kActionHelpTexts, true},
    {K::kZoomCommandsDisabled, false},
    {K::kOnionSkinShadeDefault, false},
    {K::kOnionSkinEnabledDefault, false},
    {K::kDopeSheetScrollBarMode, false},
    {K::kDopeSheetDisplayFlag, false},
    {K::kDopeSheetFocusMark, false},
    {K::kOuterFrameContainer, false},
    {K::kOpenGLFSAADefault, false},
    {K::kAppBackgroundImageDefault, true},
    {K::kTimelineInsertBlankFrame, false},
    {K::kFixedWindowSize, false},
    {K::kLoadGlobalTemplates, true},
    {K::kDrawingViewDropMode, true},
    {K::kUnreadBool35, true},
    {K::kColourNoticeFirstFlag, false},
    {K::kRenameLibraryItems, false},
    {K::kPreferencesDialog, false},
    {K::kDrawOnTopDefault, false},
    {K::kLibraryAcceptsLevels, false},
    {K::kShowIntroductionDefault, true},
    {K::kToolsEnabledWithLibrary, true},
    {K::kGrabberOutsideLevel3, true},
    {K::kFixedLengthScenes, true},
    {K::kCatalogueThumbnails, true},
    {K::kGlobalTemplateFolder, true},
    {K::kDeepCopyFrames, false},
    {K::kInsertBlankFrame, false},
    {K::kRemoveExposure, false},
    {K::kPlayOutsideLevel1, false},
    {K::kPickerAlwaysDropper, true},
    {K::kUnreadBool55, false},
};

// The renderer default 14 equals kOpenGLRenderer of the preferences dialog; the two must agree for
// the default to match an entry there.
constexpr std::pair<UT_Config::IntConfig_t, int32_t> kProductInts[] = {
    {K::kCameraFrameRange, 4},
    {K::kFramesAddedWhenMissing, 4},
    {K::kFramesPerScene, 4},
    {K::kOnionSkinPrevDefault, 0},
    {K::kOnionSkinNextDefault, 0},
    {K::kRendererTypeDefault, 14},
    {K::kCameraWidth, 640},
    {K::kCameraHeight, 480},
    {K::kColumnWidth, 120},
    {K::kCellThumbnailRowHeight, 98},
    {K::kCellThumbnailWidth, 220},
    {K::kCellThumbnailHeight, 160},
    {K::kExportIDDefault, 65},
    {K::kCategoryScrollCentring, 3},
    {K::kLibraryItemWidth, 125},
    {K::kLibraryItemHeight, 125},
    {K::kCataloguePreviewTop, 2},
    {K::kCataloguePreviewLeft, 2},
    {K::kCataloguePreviewHeight, 36},
    {K::kCataloguePreviewWidth, 36},
};

// The project extension and its file pattern repeat the same letters and must be changed together.
// The help page path is also written out in QZApplication::OnHelpTakeATour, which does not read
// this entry.
constexpr std::pair<UT_Config::StringConfig_t, const char16_t*> kProductStrings[] = {
    {K::kProjectExtension, u"plp"},
    {K::kProjectFilePattern, u"*.plp"},
    {K::kProjectFolderExtension, u"pld"},
    {K::kGlobalLibraryFolder, u"Pellar - Libraries 1.0"},
    {K::kFullHelpPage, u"help/full/help.html"},
};

} // namespace

QZConfig::QZConfig(std::function<int()> phase)
    : m_phase(std::move(phase))
{ }

bool QZConfig::IsAnimationSetValid(int sceneCount, std::vector<int> frames, std::vector<int> levels) const
{
    // An empty std::function would throw when called, hence the test. The level is asked for at
    // each check, so a change of level counts from the next project on.
    return IsAnimationSetValidInPhase(m_phase ? m_phase() : 0, sceneCount, frames, levels);
}

bool QZConfig::IsAnimationSetValidInPhase(
    int phase, int sceneCount, const std::vector<int>& frames, const std::vector<int>& levels)
{
    // Must come before the switch, which reads element 0 of both vectors; an empty vector is
    // refused here.
    if (sceneCount != 1 || frames.size() != 1 || levels.size() != 1)
        return false;
    // Only upper limits are tested. In level 1, 3 frames with 2 levels pass and 4 frames fail; in
    // level 2, 100 frames with 1 level pass and 2 levels fail; in level 3, 2 levels pass and 3
    // fail. Any other value, such as 0 for no level chosen, accepts every single scene.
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
    // The version is spelled out here and does not follow GetVersionText; changing this text makes
    // settings be looked up under another key.
    return UT_String(u"Software\\Zarvex Animation Inc.\\Pellar 1.0\\");
}

UT_String QZConfig::Build_DD_MineType() const
{
    return UT_String(u"application/pellar.dd");
}

void QZConfig::OverwriteConfigs()
{
    for (const auto& [key, value] : kProductBools)
        SetConfig(key, value);
    for (const auto& [key, value] : kProductInts)
        SetConfig(key, value);
    for (const auto& [key, value] : kProductStrings)
        SetConfig(key, UT_String(value));
    // Comes last so that the check sees the product's values, not the ones they replace.
    CheckConfigs();
}
