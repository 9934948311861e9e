#pragma once

#include "CPersistentObjBase.h"

#include <cstdint>
#include <map>
#include <utility>

class AS_DopeSheetLevelObj;
class CAnimationSetObj;

// How the levels of a project look in the exposure sheet and the timeline:
// per level of each scene an optional column colour and width and an
// optional timeline background colour, plus four display switches of the
// exposure sheet. A record of the project (class id 400), held by the
// animation set and stored with it.
//
// Per-level operations key the level by the animation set's current scene
// and the level's id; they need the scene model's access installed
// (PR_SceneModelAccess) and an animation set with a current scene.
class PR_UserColorSettings : public CPersistentObjBase
{
public:
    struct ColumnSettings
    {
        int32_t m_width = 100;
        uint8_t m_red = 0;
        uint8_t m_green = 0;
        uint8_t m_blue = 0;

        friend bool operator==(const ColumnSettings&, const ColumnSettings&) = default;
    };
    // (scene id, level id).
    using Key = std::pair<int32_t, int32_t>;

    PR_UserColorSettings();
    ~PR_UserColorSettings() override;

    void SetAnimationSet(CAnimationSetObj* set) { m_animationSet = set; }
    bool IsModified() const { return m_modified; }

    // The level's entry, else width 100 and its kind's preference colour.
    ColumnSettings GetSettingForLevelObj(const AS_DopeSheetLevelObj& level) const;
    void SetSettingForLevelObj(const AS_DopeSheetLevelObj& level, const ColumnSettings& settings);
    void ResetSettingForLevelObj(const AS_DopeSheetLevelObj& level);

    // The entry's width, else the product's column width (integer key 16).
    int32_t GetColumnWidth(const AS_DopeSheetLevelObj& level) const;
    // A new entry keeps the colour the level shows now.
    void SetColumnWidth(const AS_DopeSheetLevelObj& level, int32_t width);
    // Every entry gets the product's narrow width (integer key 17); this is
    // not counted as a change.
    void ResetColumnWidth();

    ColumnSettings GetBackgroundColorForLevelObj(const AS_DopeSheetLevelObj& level) const;
    void SetBackgroundColorForLevelObj(const AS_DopeSheetLevelObj& level, const ColumnSettings& settings);
    bool HasBackgroundColorForLevelObj(const AS_DopeSheetLevelObj& level) const;
    void ResetBackgroundColorForLevelObj(const AS_DopeSheetLevelObj& level);

    // Width 100 and the timeline background preference colour.
    ColumnSettings GetTimelineDefaultBackgroundColor() const;

    // Drops the entries of scenes and levels the animation set no longer
    // has. Without an animation set or scene-model access nothing is known
    // to be gone, so everything stays.
    void CleanData();
    // Stores from a const object as the stream requires, yet first drops
    // stale entries and clears the modified flag, hence the mutable maps.
    void Store(CPersistentStore& store) const override;
    void Load(CPersistentStore& store) override;

    // Packed red, green, blue (bits 0-7, 8-15, 16-23) as a column colour.
    static ColumnSettings FromPackedColor(uint32_t color, int32_t width);

    bool m_showLevelName = true;
    bool m_showTimingAsBar = true;
    bool m_showNotes = true;
    bool m_showThumbnail = false;
    mutable std::map<Key, ColumnSettings> m_columnSettings;
    mutable std::map<Key, ColumnSettings> m_backgroundColors;
    mutable bool m_modified = false;
    CAnimationSetObj* m_animationSet = nullptr;

private:
    Key KeyOf(const AS_DopeSheetLevelObj& level) const;
    void DropStaleEntries() const;
};
