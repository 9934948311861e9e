/*
 * Binds each configuration key name to its number as a typed constant. A constant's enum type
 * picks the matching overload of GetConfig or SetConfig, and with it the map that UT_Config
 * searches. Booleans, integers and strings are therefore numbered apart: 2 is kActionHelpTexts,
 * kFramesPerScene and kProjectExtension without a clash. Within one kind, two names with the same
 * number would share one stored value. The constants hold no settings themselves; values arrive
 * when UT_Config::Init runs.
 */
#pragma once

#include "UT_Config.h"

// Names of the product configuration's keys. The key enumerations carry no
// names of their own; every reader and writer names a key through these
// constants so that a key's number is written in one place only.
namespace UT_ConfigKey {

using Bool = UT_Config::BoolConfig_t;
using Int = UT_Config::IntConfig_t;
using String = UT_Config::StringConfig_t;

// Boolean keys (a key never set reads true; 29 is never set).
inline constexpr Bool kReducedDrawingTools {0};
// The braces turn a plain number into the enum type, which C++17 permits because the enum has a
// fixed underlying type. A number outside int32_t would fail to compile.
inline constexpr Bool kSkipPaintGapClosing {1};
inline constexpr Bool kActionHelpTexts {2};
inline constexpr Bool kTransformToolPicking {3};
inline constexpr Bool kScenePlanningDropMode {4};
inline constexpr Bool kPickerOverrideKey {5};
inline constexpr Bool kPaintAllDrawingsOfLevel {6};
inline constexpr Bool kZoomCommandsDisabled {7};
inline constexpr Bool kRotateOverrideKey {8};
inline constexpr Bool kOnionSkinShadeDefault {9};
inline constexpr Bool kSecondCameraLevel {10};
inline constexpr Bool kFullPalettes {11};
inline constexpr Bool kFixedOnionSkinCounts {12};
inline constexpr Bool kOnionSkinEnabledDefault {13};
inline constexpr Bool kDopeSheetScrollBarMode {14};
inline constexpr Bool kDopeSheetDisplayFlag {15};
inline constexpr Bool kDopeSheetFocusMark {16};
inline constexpr Bool kScaleBitmapLevelsToView {17};
inline constexpr Bool kOuterFrameContainer {18};
inline constexpr Bool kSaveAlwaysSavesAs {19};
inline constexpr Bool kSaveWritesTemplate {20};
inline constexpr Bool kSaveWritesThumbnail {21};
inline constexpr Bool kNoOnionSkinInPlayback {22};
inline constexpr Bool kSizedCellThumbnails {23};
inline constexpr Bool kOpenGLFSAADefault {24};
inline constexpr Bool kProjectFileNamedAfterSet {25};
inline constexpr Bool kAppBackgroundImageDefault {26};
inline constexpr Bool kTimelineInsertBlankFrame {27};
inline constexpr Bool kTimelineInsertBlankFrameFlag {28};
// The numbering steps from 28 to 30. Closing the gap by renumbering would point all later names at
// other entries of the boolean map.
inline constexpr Bool kFixedWindowSize {30};
inline constexpr Bool kLoadGlobalTemplates {31};
inline constexpr Bool kDrawingViewDropMode {32};
inline constexpr Bool kDrawingViewDropFlag {33};
inline constexpr Bool kSaveLibraryTemplatesOnClose {34};
inline constexpr Bool kUnreadBool35 {35};
inline constexpr Bool kKeepMovesInView {36};
inline constexpr Bool kColourNoticeFirstFlag {37};
inline constexpr Bool kRenameLibraryItems {38};
inline constexpr Bool kPreferencesDialog {39};
inline constexpr Bool kDrawOnTopDefault {40};
inline constexpr Bool kLibraryAcceptsLevels {41};
inline constexpr Bool kShowIntroductionDefault {42};
inline constexpr Bool kColourSamplingFlag {43};
inline constexpr Bool kToolsEnabledWithLibrary {44};
inline constexpr Bool kGrabberOutsideLevel3 {45};
inline constexpr Bool kFixedLengthScenes {46};
inline constexpr Bool kCatalogueThumbnails {47};
inline constexpr Bool kGlobalTemplateFolder {48};
inline constexpr Bool kColourNoticeSecondFlag {49};
inline constexpr Bool kDeepCopyFrames {50};
inline constexpr Bool kInsertBlankFrame {51};
inline constexpr Bool kRemoveExposure {52};
inline constexpr Bool kPlayOutsideLevel1 {53};
inline constexpr Bool kPickerAlwaysDropper {54};
inline constexpr Bool kUnreadBool55 {55};

// Integer keys (a key never set reads 0).
inline constexpr Int kCameraFrameRange {0};
inline constexpr Int kFramesAddedWhenMissing {1};
inline constexpr Int kFramesPerScene {2};
inline constexpr Int kNewSceneDrawingLevels {3};
inline constexpr Int kNewSceneImageLevels {4};
inline constexpr Int kOnionSkinPrevDefault {5};
inline constexpr Int kOnionSkinNextDefault {6};
inline constexpr Int kStartupBehaviorDefault {7};
// Integers 8 to 10 have no name here, so this number does not follow from the position in the
// list.
inline constexpr Int kUnreadInt11 {11};
inline constexpr Int kCreditsMargin {12};
inline constexpr Int kRendererTypeDefault {13};
inline constexpr Int kCameraWidth {14};
inline constexpr Int kCameraHeight {15};
inline constexpr Int kColumnWidth {16};
inline constexpr Int kCellThumbnailRowHeight {17};
inline constexpr Int kCellThumbnailWidth {18};
inline constexpr Int kCellThumbnailHeight {19};
inline constexpr Int kExportIDDefault {20};
inline constexpr Int kCategoryScrollCentring {21};
inline constexpr Int kLibraryItemWidth {22};
inline constexpr Int kLibraryItemHeight {23};
inline constexpr Int kCataloguePreviewTop {24};
inline constexpr Int kCataloguePreviewLeft {25};
inline constexpr Int kCataloguePreviewHeight {26};
inline constexpr Int kCataloguePreviewWidth {27};

// String keys (a key never set reads empty; 0 and 21 are never set).
inline constexpr String kPrivateTempFolder {1};
// IsProjectFile compares against this text, so a product that changes it also changes which file
// names count as projects.
inline constexpr String kProjectExtension {2};
// GetTemplateBrowserFilter hands this out as its single entry.
inline constexpr String kProjectFilePattern {3};
inline constexpr String kProjectFolderExtension {4};
inline constexpr String kDrawingExtension {5};
inline constexpr String kTemplateExtension {6};
inline constexpr String kProjectTmpFile {7};
inline constexpr String kRegistryHeader {8};
inline constexpr String kProductName {9};
// ReplaceMacros puts this in for "%APPLICATION_NAME_SAVE_CHARACTERS%", after key 13 has been
// handled. The shorter macro "%APPLICATION_NAME%" cannot match inside the longer one, because its
// closing percent sign differs from the underscore there.
inline constexpr String kProductNameSaveCharacters {10};
inline constexpr String kAppIcon {11};
inline constexpr String kAppIconSmall {12};
// The first text ReplaceMacros substitutes, for "%APPLICATION_NAME%".
inline constexpr String kApplicationName {13};
// The last text ReplaceMacros substitutes, for "%APPLICATION_VERSION_NUMBER%".
inline constexpr String kVersionText {14};
inline constexpr String kAboutImage {15};
inline constexpr String kMakerTag {16};
inline constexpr String kProductVersionName {17};
inline constexpr String kHelpStringsTable {18};
inline constexpr String kDragMimeType {19};
inline constexpr String kGlobalLibraryFolder {20};
// Follows 20 directly, since 21 has no name.
inline constexpr String kFullHelpPage {22};

} // namespace UT_ConfigKey
