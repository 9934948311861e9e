/*
 * Keeps column colours and widths in one map and column backgrounds in another, both keyed by
 * scene id and level id. Ids and level kinds come from the installed scene access; a level without
 * an entry falls back to the preferences or the configuration. Store drops entries of vanished
 * levels, then writes both maps and four display switches, and Load reads them back in that order.
 */
#include "PR_UserColorSettings.h"

#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "PR_Config.h"
#include "PR_Preferences.h"
#include "PR_SceneModelAccess.h"

template <> const uint16_t CPersistentType<PR_UserColorSettings>::s_id = DB_ClassId::PR_UserColorSettings;
static CPersistentType<PR_UserColorSettings> s_userColorSettingsType(DB_ClassName::PR_UserColorSettings);

namespace {

// Files before this version carry neither widths nor the display switches.
constexpr int32_t kFirstVersionWithWidths = 32;
constexpr int32_t kDefaultWidth = 100;

// Reads the preferences on each call, so a changed colour reaches levels without an entry at once.
uint32_t PreferenceColor(PR_LevelKind kind)
{
    const PR_Preferences& prefs = PR_Preferences::GetInstance();
    switch (kind) {
    case PR_LevelKind::kVectorDrawing:
        return prefs.m_drawingColor;
    case PR_LevelKind::kBitmapDrawing:
        return prefs.m_imageColor;
    case PR_LevelKind::kSound:
        return prefs.m_soundColor;
    case PR_LevelKind::kPeg:
        return prefs.m_pegColor;
    case PR_LevelKind::kEffect:
        return prefs.m_effectColor;
    case PR_LevelKind::kParamGroup:
        return prefs.m_paramGroupColor;
    case PR_LevelKind::kCamera:
        return prefs.m_cameraColor;
    case PR_LevelKind::kMediaLink:
        return prefs.m_mediaColor;
    case PR_LevelKind::kOther:
        break;
    }
    // Mid grey for kOther, which KindOf also answers while no scene access is installed.
    return 0x808080;
}

PR_LevelKind KindOf(const AS_DopeSheetLevelObj& level)
{
    const PR_SceneModelAccess* access = PR_SceneModelAccess::Installed();
    return access ? access->LevelKind(level) : PR_LevelKind::kOther;
}

using Map = std::map<PR_UserColorSettings::Key, PR_UserColorSettings::ColumnSettings>;

// Writes the count, then the entries in the map's key order; LoadMap depends on this exact
// sequence of fields.
void StoreMap(CPersistentStore& store, const Map& map)
{
    store << static_cast<uint32_t>(map.size());
    for (const auto& [key, entry] : map) {
        store << AS_DopeSheetId(key.first) << key.second;
        store << entry.m_red << entry.m_green << entry.m_blue << static_cast<uint32_t>(entry.m_width);
    }
}

Map LoadMap(CPersistentStore& store, bool withWidth)
{
    // Two ids of 4 bytes and three colour bytes make 11; the 4-byte width brings it to 15.
    const uint64_t entryBytes = withWidth ? 15 : 11;
    uint32_t count = 0;
    store >> count;
    // Checks the count against the bytes left before the loop uses it: 10 entries with widths need
    // 150. The 64-bit product keeps a huge count from wrapping round to a small number.
    store.RequireRemaining(uint64_t(count) * entryBytes);
    const int32_t oldWidth = withWidth ? 0 : PR_ConfigInt(UT_ConfigKey::kCellThumbnailRowHeight, 98);
    Map map;
    for (uint32_t i = 0; i < count; ++i) {
        AS_DopeSheetId scene;
        int32_t level = 0;
        PR_UserColorSettings::ColumnSettings entry;
        store >> scene >> level >> entry.m_red >> entry.m_green >> entry.m_blue;
        if (withWidth) {
            uint32_t width = 0;
            store >> width;
            entry.m_width = static_cast<int32_t>(width);
        } else {
            entry.m_width = oldWidth;
        }
        // A key that occurs twice keeps its last entry.
        map[{scene, level}] = entry;
    }
    return map;
}

} // namespace

PR_UserColorSettings::PR_UserColorSettings() = default;
PR_UserColorSettings::~PR_UserColorSettings() = default;

// Red sits in the lowest byte: 0x3480C4 gives red 0xC4, green 0x80 and blue 0x34.
PR_UserColorSettings::ColumnSettings PR_UserColorSettings::FromPackedColor(uint32_t color, int32_t width)
{
    ColumnSettings settings;
    settings.m_width = width;
    settings.m_red = static_cast<uint8_t>(color & 0xFF);
    settings.m_green = static_cast<uint8_t>((color >> 8) & 0xFF);
    settings.m_blue = static_cast<uint8_t>((color >> 16) & 0xFF);
    return settings;
}

// The scene part is the set's current scene, not one looked up from the level, so the answer for a
// level depends on which scene is current. Without a set or a current scene it is -1.
PR_UserColorSettings::Key PR_UserColorSettings::KeyOf(const AS_DopeSheetLevelObj& level) const
{
    const PR_SceneModelAccess* access = PR_SceneModelAccess::Installed();
    if (!access)
        return {-1, -1};
    const int32_t scene = m_animationSet ? access->CurrentSceneId(*m_animationSet) : -1;
    return {scene, access->LevelId(level)};
}

PR_UserColorSettings::ColumnSettings PR_UserColorSettings::GetSettingForLevelObj(
    const AS_DopeSheetLevelObj& level) const
{
    const auto it = m_columnSettings.find(KeyOf(level));
    if (it != m_columnSettings.end())
        return it->second;
    return FromPackedColor(PreferenceColor(KindOf(level)), kDefaultWidth);
}

void PR_UserColorSettings::SetSettingForLevelObj(const AS_DopeSheetLevelObj& level, const ColumnSettings& settings)
{
    m_modified = true;
    m_columnSettings[KeyOf(level)] = settings;
}

void PR_UserColorSettings::ResetSettingForLevelObj(const AS_DopeSheetLevelObj& level)
{
    m_modified = true;
    m_columnSettings.erase(KeyOf(level));
}

int32_t PR_UserColorSettings::GetColumnWidth(const AS_DopeSheetLevelObj& level) const
{
    const auto it = m_columnSettings.find(KeyOf(level));
    // A level without an entry gets the configured width here, whereas GetSettingForLevelObj
    // reports 100 for it.
    return it != m_columnSettings.end() ? it->second.m_width : PR_ConfigInt(UT_ConfigKey::kColumnWidth, 120);
}

void PR_UserColorSettings::SetColumnWidth(const AS_DopeSheetLevelObj& level, int32_t width)
{
    m_modified = true;
    const Key key = KeyOf(level);
    const auto it = m_columnSettings.find(key);
    if (it != m_columnSettings.end()) {
        it->second.m_width = width;
        return;
    }
    // A new entry needs a colour too, so the present fallback colour is copied in; from then on
    // this column no longer follows changes to the preferences.
    ColumnSettings settings = GetSettingForLevelObj(level);
    settings.m_width = width;
    m_columnSettings[key] = settings;
}

void PR_UserColorSettings::ResetColumnWidth()
{
    const int32_t width = PR_ConfigInt(UT_ConfigKey::kCellThumbnailRowHeight, 98);
    // Touches existing entries only; a level without one goes on using the width GetColumnWidth
    // takes from the configuration.
    for (auto& entry : m_columnSettings)
        entry.second.m_width = width;
}

PR_UserColorSettings::ColumnSettings PR_UserColorSettings::GetBackgroundColorForLevelObj(
    const AS_DopeSheetLevelObj& level) const
{
    const auto it = m_backgroundColors.find(KeyOf(level));
    return it != m_backgroundColors.end() ? it->second : GetTimelineDefaultBackgroundColor();
}

void PR_UserColorSettings::SetBackgroundColorForLevelObj(
    const AS_DopeSheetLevelObj& level, const ColumnSettings& settings)
{
    m_modified = true;
    m_backgroundColors[KeyOf(level)] = settings;
}

bool PR_UserColorSettings::HasBackgroundColorForLevelObj(const AS_DopeSheetLevelObj& level) const
{
    return m_backgroundColors.count(KeyOf(level)) != 0;
}

void PR_UserColorSettings::ResetBackgroundColorForLevelObj(const AS_DopeSheetLevelObj& level)
{
    m_modified = true;
    m_backgroundColors.erase(KeyOf(level));
}

PR_UserColorSettings::ColumnSettings PR_UserColorSettings::GetTimelineDefaultBackgroundColor() const
{
    return FromPackedColor(PR_Preferences::GetInstance().m_timelineBGColor, kDefaultWidth);
}

void PR_UserColorSettings::CleanData()
{
    DropStaleEntries();
}

void PR_UserColorSettings::DropStaleEntries() const
{
    const PR_SceneModelAccess* access = PR_SceneModelAccess::Installed();
    // Without an access or a set no level can be checked, so everything is kept rather than taken
    // for stale.
    if (!access || !m_animationSet)
        return;
    for (Map* map : {&m_columnSettings, &m_backgroundColors})
        std::erase_if(*map, [&](const Map::value_type& entry) {
            return !access->LevelExists(*m_animationSet, entry.first.first, entry.first.second);
        });
}

void PR_UserColorSettings::Store(CPersistentStore& store) const
{
    // Has to run before StoreMap, which writes each map's size ahead of its entries.
    DropStaleEntries();
    m_modified = false;
    StoreMap(store, m_columnSettings);
    StoreMap(store, m_backgroundColors);
    store << m_showLevelName << m_showTimingAsBar << m_showNotes << m_showThumbnail;
}

void PR_UserColorSettings::Load(CPersistentStore& store)
{
    const bool current = store.GetFileVersion() >= kFirstVersionWithWidths;
    // Everything is read into locals first, so an exception while reading leaves the settings as
    // they were.
    Map columns = LoadMap(store, current);
    Map backgrounds = LoadMap(store, current);
    // An older file gets these values: level names, timing bars and notes on, thumbnails off.
    bool switches[4] = {true, true, true, false};
    if (current)
        store >> switches[0] >> switches[1] >> switches[2] >> switches[3];
    m_columnSettings = std::move(columns);
    m_backgroundColors = std::move(backgrounds);
    m_showLevelName = switches[0];
    m_showTimingAsBar = switches[1];
    m_showNotes = switches[2];
    m_showThumbnail = switches[3];
}
