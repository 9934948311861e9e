/*
 * Holds two parallel sets of constants, one giving each persistent class its 16-bit stream id and
 * the other its registered name. Both use the class's own name as the identifier, so code
 * qualifies them, as in DB_ClassId::CM_Palette. The id becomes CPersistentType<T>::s_id, which is
 * entered in CTypeInfoRepository; storing writes it to the stream and loading uses it to find the
 * factory. A new class needs an unused id, a place in kAll that keeps the increasing order, and an
 * entry among the names, which may be null.
 */
#pragma once

#include <cstdint>

// The class ids of every persistent class. They are part of the file format
// of projects, drawings, catalogues, palette files, templates, clipboard and
// drag data: an id once given is never reused or changed. Ids 14, 102 and 204
// belong to no class.
namespace DB_ClassId {

// Ids start at 1. With ids taken from this table, two zero bytes in a stream name no class and
// FindFactory(0) returns null.
inline constexpr uint16_t CAnimationSetObj = 1;
// The store writes an id as two little-endian bytes, so this one appears in a stream as 02 00.
inline constexpr uint16_t CDopeSheetObj = 2;
inline constexpr uint16_t AS_VectorGraphicLevelObj = 3;
inline constexpr uint16_t AS_SPCompositionOrder = 4;
inline constexpr uint16_t AS_DSCompositionOrder = 5;
inline constexpr uint16_t AS_CommonVectorDrawingLevel = 6;
inline constexpr uint16_t AS_CameraLevelObj = 7;
inline constexpr uint16_t AS_PegLevelObj = 8;
inline constexpr uint16_t AS_CommonCameraLevel = 9;
inline constexpr uint16_t AS_CommonPegLevel = 10;
inline constexpr uint16_t AS_SoundLevel = 11;
inline constexpr uint16_t AS_MediaLinkLevelObj = 12;
inline constexpr uint16_t AS_BitmapLevelObj = 13;
// The sequence steps from 13 to 15 here. A stream that names 14 gets a null factory from
// GetPersistentType.
inline constexpr uint16_t AS_CommonSoundLevel = 15;
inline constexpr uint16_t AS_CommonBitmapDrawingLevel = 16;
inline constexpr uint16_t AS_MediaObj = 17;
inline constexpr uint16_t AS_EffectLevel = 18;
inline constexpr uint16_t AS_CommonEffect = 19;
inline constexpr uint16_t AS_ParamGroupLevel = 20;
// This run ends at 21, and 22 to 49 are unassigned. An id added in that gap must also go between
// this entry and DD_DragDataStore in kAll.
inline constexpr uint16_t AS_CommonParamGroupLevel = 21;
// The ids from here to DD_DragBmpList run from 50 to 77 without a gap, which makes 28 entries.
inline constexpr uint16_t DD_DragDataStore = 50;
inline constexpr uint16_t DD_DragFrame = 51;
inline constexpr uint16_t DD_DragSequence = 52;
inline constexpr uint16_t DD_DragVectorLevelDescriptor = 53;
inline constexpr uint16_t DD_DragBitmapLevelDescriptor = 54;
inline constexpr uint16_t DD_DragSoundLevelDescriptor = 55;
inline constexpr uint16_t DD_DragLevelDescriptorList = 56;
inline constexpr uint16_t DD_DragTemplateFileDescriptor = 57;
inline constexpr uint16_t DD_DragSoundFileDescriptor = 58;
inline constexpr uint16_t DD_DragImageFileDescriptor = 59;
inline constexpr uint16_t DD_DragMovieFileDescriptor = 60;
// VerifyInstance compares ids for equality and ignores inheritance. A record marked 53 is
// therefore refused for an object whose class has id 61, even if one class derives from the other.
inline constexpr uint16_t DD_DragLevelDescriptor = 61;
inline constexpr uint16_t DD_DragLevel = 62;
inline constexpr uint16_t DD_DragPegLevelDescriptor = 63;
inline constexpr uint16_t DD_DragCameraLevelDescriptor = 64;
inline constexpr uint16_t DD_DragMediaLinkLevelDescriptor = 65;
inline constexpr uint16_t DD_DragLevelList = 66;
inline constexpr uint16_t DD_DragObjectDescriptor = 67;
inline constexpr uint16_t DD_DragObjectDescriptorList = 68;
inline constexpr uint16_t DD_DragFileDescriptor = 69;
inline constexpr uint16_t DD_DragObjectDataList = 70;
inline constexpr uint16_t DD_DragFile = 71;
inline constexpr uint16_t DD_DragEffectLevelDescriptor = 72;
inline constexpr uint16_t DD_DragParamGroupLevelDescriptor = 73;
inline constexpr uint16_t DD_DragCatalogFileDescriptor = 74;
inline constexpr uint16_t DD_DragOffset = 75;
inline constexpr uint16_t DD_DragExternalFileDescriptor = 76;
// Last id of the run; 78 to 99 are unassigned.
inline constexpr uint16_t DD_DragBmpList = 77;
inline constexpr uint16_t TB_CatalogRootNode = 100;
inline constexpr uint16_t TB_CatalogNode = 101;
// The sequence steps from 101 to 103 here, so entries cannot be numbered by counting lines.
inline constexpr uint16_t TB_MovieFileNode = 103;
inline constexpr uint16_t TB_SoundFileNode = 104;
inline constexpr uint16_t TB_ZarvexTemplate = 105;
inline constexpr uint16_t TB_ImageFileNode = 106;
// Numbering resumes at 120 after 106, leaving 107 to 119 unassigned.
inline constexpr uint16_t CM_PaletteList = 120;
inline constexpr uint16_t CM_Color = 121;
inline constexpr uint16_t CM_Palette = 122;
inline constexpr uint16_t CM_RecoverColors = 123;
inline constexpr uint16_t CM_Texture = 124;
inline constexpr uint16_t CM_ShareTextureData = 125;
inline constexpr uint16_t CPenStyle = 200;
inline constexpr uint16_t CPenStyleList = 201;
inline constexpr uint16_t GR_VectorDrawingObj = 202;
inline constexpr uint16_t GR_BitmapDrawingObj = 203;
// The sequence steps from 203 to 205. This is also the last id that fits in one byte; those below
// it in the list need both.
inline constexpr uint16_t GR_Color = 205;
// 300 is 0x012C, stored as the bytes 2C 01. Reading just the first byte would give 44, which is
// not an assigned id, so an id must be read as a full uint16_t.
inline constexpr uint16_t CSpline = 300;
inline constexpr uint16_t CCatmullCurve = 301;
inline constexpr uint16_t C3DInterpolation = 302;
inline constexpr uint16_t CVelocityBased = 303;
inline constexpr uint16_t CInterpolation = 304;
// The registered name of this class, "TL_UISettings", does not resemble its identifier, so match
// the two through the constant and not by spelling.
inline constexpr uint16_t PR_UserColorSettings = 400;
inline constexpr uint16_t BM_QYRBitmap = 401;
inline constexpr uint16_t FX_ColorTransform = 500;
inline constexpr uint16_t FX_ClipEffect = 501;
inline constexpr uint16_t FX_DropShadow = 502;
// The highest id, 0x0258, stored as 58 02. A larger one goes at the end of kAll and must not
// exceed 65535, the limit of uint16_t.
inline constexpr uint16_t DB_MemFile = 600;

// Every id of the table, in increasing order.
inline constexpr uint16_t kAll[] = {
    CAnimationSetObj,
    CDopeSheetObj,
    AS_VectorGraphicLevelObj,
    AS_SPCompositionOrder,
    AS_DSCompositionOrder,
    AS_CommonVectorDrawingLevel,
    AS_CameraLevelObj,
    AS_PegLevelObj,
    AS_CommonCameraLevel,
    AS_CommonPegLevel,
    AS_SoundLevel,
    AS_MediaLinkLevelObj,
    AS_BitmapLevelObj,
    AS_CommonSoundLevel,
    AS_CommonBitmapDrawingLevel,
    AS_MediaObj,
    AS_EffectLevel,
    AS_CommonEffect,
    AS_ParamGroupLevel,
    AS_CommonParamGroupLevel,
    DD_DragDataStore,
    DD_DragFrame,
    DD_DragSequence,
    DD_DragVectorLevelDescriptor,
    DD_DragBitmapLevelDescriptor,
    DD_DragSoundLevelDescriptor,
    DD_DragLevelDescriptorList,
    DD_DragTemplateFileDescriptor,
    DD_DragSoundFileDescriptor,
    DD_DragImageFileDescriptor,
    DD_DragMovieFileDescriptor,
    DD_DragLevelDescriptor,
    DD_DragLevel,
    DD_DragPegLevelDescriptor,
    DD_DragCameraLevelDescriptor,
    DD_DragMediaLinkLevelDescriptor,
    DD_DragLevelList,
    DD_DragObjectDescriptor,
    DD_DragObjectDescriptorList,
    DD_DragFileDescriptor,
    DD_DragObjectDataList,
    DD_DragFile,
    DD_DragEffectLevelDescriptor,
    DD_DragParamGroupLevelDescriptor,
    DD_DragCatalogFileDescriptor,
    DD_DragOffset,
    DD_DragExternalFileDescriptor,
    DD_DragBmpList,
    TB_CatalogRootNode,
    TB_CatalogNode,
    TB_MovieFileNode,
    TB_SoundFileNode,
    TB_ZarvexTemplate,
    TB_ImageFileNode,
    CM_PaletteList,
    CM_Color,
    CM_Palette,
    CM_RecoverColors,
    CM_Texture,
    CM_ShareTextureData,
    CPenStyle,
    CPenStyleList,
    GR_VectorDrawingObj,
    GR_BitmapDrawingObj,
    GR_Color,
    CSpline,
    CCatmullCurve,
    C3DInterpolation,
    CVelocityBased,
    CInterpolation,
    PR_UserColorSettings,
    BM_QYRBitmap,
    FX_ColorTransform,
    FX_ClipEffect,
    FX_DropShadow,
    DB_MemFile,
};
} // namespace DB_ClassId

// The name each class registers with (null: registered without a name).
namespace DB_ClassName {
// FindClassIdByName compares whole strings, case included. This class is found as "AnimationSet",
// not as "CAnimationSetObj".
inline constexpr const char* CAnimationSetObj = "AnimationSet";
inline constexpr const char* CDopeSheetObj = "DopeSheet";
// Unlike the two names above, this one keeps its prefix and the Obj ending; so do the other AS_
// names that are not null.
inline constexpr const char* AS_VectorGraphicLevelObj = "AS_VectorGraphicLevelObj";
inline constexpr const char* AS_SPCompositionOrder = "AS_SPCompositionOrder";
inline constexpr const char* AS_DSCompositionOrder = "AS_DSCompositionOrder";
inline constexpr const char* AS_CommonVectorDrawingLevel = "AS_CommonVectorDrawingLevel";
inline constexpr const char* AS_CameraLevelObj = "AS_CameraLevelObj";
inline constexpr const char* AS_PegLevelObj = "AS_PegLevelObj";
inline constexpr const char* AS_CommonCameraLevel = "AS_CommonCameraLevel";
inline constexpr const char* AS_CommonPegLevel = "AS_CommonPegLevel";
inline constexpr const char* AS_SoundLevel = "AS_SoundLevel";
// With a null name, RegisterClassInfo fills the id and type tables and skips the name table. The
// class can still be stored and loaded by id 12, but FindClassIdByName cannot find it.
inline constexpr const char* AS_MediaLinkLevelObj = nullptr;
inline constexpr const char* AS_BitmapLevelObj = "AS_BitmapLevelObj";
inline constexpr const char* AS_CommonSoundLevel = "AS_CommonSoundLevel";
inline constexpr const char* AS_CommonBitmapDrawingLevel = "AS_CommonBitmapDrawingLevel";
inline constexpr const char* AS_MediaObj = "AS_MediaObj";
inline constexpr const char* AS_EffectLevel = "AS_EffectLevel";
inline constexpr const char* AS_CommonEffect = "AS_CommonEffect";
inline constexpr const char* AS_ParamGroupLevel = "AS_ParamGroupLevel";
inline constexpr const char* AS_CommonParamGroupLevel = "AS_CommonParamGroupLevel";
// The names in this group drop the DD_ prefix of the identifier, with two exceptions further down.
inline constexpr const char* DD_DragDataStore = "DragDataStore";
inline constexpr const char* DD_DragFrame = "DragFrame";
inline constexpr const char* DD_DragSequence = "DragSequence";
inline constexpr const char* DD_DragVectorLevelDescriptor = "DragVectorLevelDescriptor";
inline constexpr const char* DD_DragBitmapLevelDescriptor = "DragBitmapLevelDescriptor";
inline constexpr const char* DD_DragSoundLevelDescriptor = "DragSoundLevelDescriptor";
inline constexpr const char* DD_DragLevelDescriptorList = "DragLevelDescriptorList";
inline constexpr const char* DD_DragTemplateFileDescriptor = "DragTemplateFileDescriptor";
inline constexpr const char* DD_DragSoundFileDescriptor = "DragSoundFileDescriptor";
inline constexpr const char* DD_DragImageFileDescriptor = "DragImageFileDescriptor";
inline constexpr const char* DD_DragMovieFileDescriptor = "DragMovieFileDescriptor";
inline constexpr const char* DD_DragLevelDescriptor = "DragLevelDescriptor";
inline constexpr const char* DD_DragLevel = "DragLevel";
inline constexpr const char* DD_DragPegLevelDescriptor = "DragPegLevelDescriptor";
inline constexpr const char* DD_DragCameraLevelDescriptor = "DragCameraLevelDescriptor";
inline constexpr const char* DD_DragMediaLinkLevelDescriptor = "DragMediaLinkLevelDescriptor";
inline constexpr const char* DD_DragLevelList = "DragLevelList";
inline constexpr const char* DD_DragObjectDescriptor = "DragObjectDescriptor";
inline constexpr const char* DD_DragObjectDescriptorList = "DragObjectDescriptorList";
inline constexpr const char* DD_DragFileDescriptor = "DragFileDescriptor";
inline constexpr const char* DD_DragObjectDataList = "DragObjectDataList";
inline constexpr const char* DD_DragFile = "DragFile";
inline constexpr const char* DD_DragEffectLevelDescriptor = "DragEffectLevelDescriptor";
inline constexpr const char* DD_DragParamGroupLevelDescriptor = "DragParamGroupLevelDescriptor";
// Keeps the DD_ prefix, unlike its neighbours. Looking up "DragCatalogFileDescriptor" would fail.
inline constexpr const char* DD_DragCatalogFileDescriptor = "DD_DragCatalogFileDescriptor";
inline constexpr const char* DD_DragOffset = "DragOffset";
// The second name of the group that keeps DD_, so a name cannot be derived by stripping the
// prefix.
inline constexpr const char* DD_DragExternalFileDescriptor = "DD_DragExternalFileDescriptor";
inline constexpr const char* DD_DragBmpList = "DragBmpList";
// From here to CPenStyleList each name equals its identifier.
inline constexpr const char* TB_CatalogRootNode = "TB_CatalogRootNode";
inline constexpr const char* TB_CatalogNode = "TB_CatalogNode";
inline constexpr const char* TB_MovieFileNode = "TB_MovieFileNode";
inline constexpr const char* TB_SoundFileNode = "TB_SoundFileNode";
inline constexpr const char* TB_ZarvexTemplate = "TB_ZarvexTemplate";
inline constexpr const char* TB_ImageFileNode = "TB_ImageFileNode";
inline constexpr const char* CM_PaletteList = "CM_PaletteList";
inline constexpr const char* CM_Color = "CM_Color";
inline constexpr const char* CM_Palette = "CM_Palette";
inline constexpr const char* CM_RecoverColors = "CM_RecoverColors";
inline constexpr const char* CM_Texture = "CM_Texture";
inline constexpr const char* CM_ShareTextureData = "CM_ShareTextureData";
inline constexpr const char* CPenStyle = "CPenStyle";
inline constexpr const char* CPenStyleList = "CPenStyleList";
// This name and the next drop GR_, whereas GR_Color below keeps it.
inline constexpr const char* GR_VectorDrawingObj = "VectorDrawingObj";
inline constexpr const char* GR_BitmapDrawingObj = "BitmapDrawingObj";
inline constexpr const char* GR_Color = "GR_Color";
// The registered name differs in more than a prefix: CSpline becomes "SplineFunction".
// CVelocityBased and CInterpolation also gain the ending "Function", while the two other curve
// entries just lose their leading C.
inline constexpr const char* CSpline = "SplineFunction";
inline constexpr const char* CCatmullCurve = "CatmullCurve";
inline constexpr const char* C3DInterpolation = "3DInterpolation";
inline constexpr const char* CVelocityBased = "VelocityBasedFunction";
inline constexpr const char* CInterpolation = "InterpolationFunction";
// MarkInstance writes the id and not this string, so object frames in a stream carry 400 whatever
// the name says.
inline constexpr const char* PR_UserColorSettings = "TL_UISettings";
// From here to the end the names equal their identifiers again.
inline constexpr const char* BM_QYRBitmap = "BM_QYRBitmap";
inline constexpr const char* FX_ColorTransform = "FX_ColorTransform";
inline constexpr const char* FX_ClipEffect = "FX_ClipEffect";
inline constexpr const char* FX_DropShadow = "FX_DropShadow";
inline constexpr const char* DB_MemFile = "DB_MemFile";
} // namespace DB_ClassName
