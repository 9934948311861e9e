/*
 * Gives the scene model tests small concrete classes to work on: drawing content, an element, a
 * level and the shared drawing data behind levels. Tests set the level's frame span and the
 * drawing data's failing names directly through public fields, and read the counters back the same
 * way. The drawing data creates the test drawings and keeps its files as map entries, so saving a
 * drawing makes its name exist without writing its content anywhere.
 */
#pragma once

#include "AS_BaseLevelElement.h"
#include "AS_ClonableLevel.h"
#include "AS_CommonDrawingLevel.h"
#include "GR_Box2d.h"
#include "GR_DrawingObj.h"

#include <map>
#include <set>

// Drawing content that stores one number.
class AS_TestDrawing : public GR_DrawingObj
{
public:
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    GR_Box2d GetWorldBBox() const override { return GR_Box2d(); }
    GR_Box2d GetDeviceBBox(CGraphicOps&) const override { return GR_Box2d(); }
    bool IsIntersecting(const GR_BezierPath2d&) const override { return false; }
    void Draw(CGraphicOps&) override { }
    void DrawOutline(CGraphicOps&, VS_RGBA) override { }

    int32_t m_value = 0;
};

// An element with nothing to draw and a fixed 10 x 10 box.
class AS_TestElement : public AS_BaseLevelElement
{
public:
    AS_TestElement(AS_CommonLevel* common, DopeSheetLevelId id, AS_DopeSheetLevelType kind = kVectorDrawingLevel)
        : AS_BaseLevelElement(common, id, kind)
    { }
    int Range() const override { return 0; }
    int FirstFrame() const override { return 0; }
    int LastFrame() const override { return 0; }
    void Draw(CGraphicOps&, int) override { }
    GR_Box2d GetBBox(int) const override
    {
        GR_Box2d box;
        box.SetPoints(GR_Point2d(0, 0), GR_Point2d(10, 10));
        return box;
    }
    bool IsIntersecting(int, const GR_BezierPath2d&) const override { return false; }
    AS_ClonableLevel* Clone(const DopeSheetLevelId&, bool) override { return nullptr; }
    bool IsClonable() const override { return false; }
};

// A level of any kind with a fixed frame span, enough for the scene, the
// level tree and the shared data to work on.
class AS_TestLevel : public AS_ClonableLevel
{
public:
    AS_TestLevel();
    AS_TestLevel(AS_CommonLevel* common, DopeSheetLevelId id, AS_DopeSheetLevelType type = kVectorDrawingLevel);

    void ClearModifiedFlag(bool) override { }
    int Range() const override { return m_range; }
    int FirstFrame() const override { return m_first; }
    int LastFrame() const override { return m_last; }
    // Differs from LastFrame when the level has no frames: with m_range 0 it is -1 whatever m_last
    // holds.
    int LastDrawableFrame() const override { return m_range > 0 ? m_last : -1; }
    // Both ends are inclusive: for a level with frames 0 to 9, the span 9 to 12 is not empty,
    // while 10 to 12 is.
    bool IsEmpty(int32_t first, int32_t last) override { return m_range == 0 || last < m_first || first > m_last; }
    void Draw(CGraphicOps&, int) override { }
    AS_ClonableLevel* Clone(const DopeSheetLevelId& id, bool) override
    {
        // The clone shares this level's common data and takes its kind, but starts with the
        // default span of no frames, because m_range, m_first and m_last are not copied.
        return new AS_TestLevel(GetCommon(), id, GetLevelType());
    }
    bool IsClonable() const override { return true; }

    // Nothing keeps these three in step, so a test sets them together: frames 0 to 9 need a range
    // of 10, a first of 0 and a last of 9.
    int m_range = 0;
    int m_first = 0;
    int m_last = -1;
};

// Shared drawing data whose content files live in memory. A name in
// m_failing makes loading or saving that drawing fail with the storage error.
class AS_TestDrawingData : public AS_CommonDrawingLevel
{
public:
    using AS_CommonDrawingLevel::AS_CommonDrawingLevel;

    GR_DrawingObj* Create() override;
    bool FileExists(const UT_String& name) override { return m_files.count(name.utf8()) != 0; }
    void Load(GR_DrawingObj* content, const UT_String& name) override;
    void Save(GR_DrawingObj* content, const UT_String& name, const AS_DopeSheetId& scene) override;
    bool DeleteDrawingFiles(const UT_String& name) override;
    void UpdateCachePath(GR_DrawingObj*, const UT_String&, bool) override { ++m_cacheUpdates; }
    UT_String GetExtension() const override { return UT_String(u"kvd"); }
    UT_String GetSubDir() const override { return UT_String(u"Drawing"); }
    using AS_CommonDrawingLevel::Load;

    // Counts the successful saves under each name. FileExists looks only for the key, so a test
    // can make a file exist by adding an entry itself.
    std::map<std::string, int> m_files;
    std::set<std::string> m_failing;
    std::set<std::string> m_deleted;
    int m_loads = 0;
    int m_saves = 0;
    int m_cacheUpdates = 0;
};
