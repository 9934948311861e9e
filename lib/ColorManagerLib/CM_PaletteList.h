#pragma once

#include "AS_DopeSheetId.h"
#include "CM_ColorMap.h"
#include "CM_PaletteListData.h"
#include "CM_SceneNotice.h"
#include "CM_StylizedColor.h"
#include "CM_Types.h"
#include "CPersistentObjBase.h"
#include "OB_Observable.h"
#include "UT_String.h"

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class CM_Color;
class CM_Palette;
struct CM_ColorRecoveryInfo;

using CM_PaletteListObservable = OB_Observable<CM_PaletteListObserverInterface, CM_PaletteListData,
    &CM_PaletteListObserverInterface::OnUpdatePaletteList>;

// The colour side of a project: its palettes in order, which palette type
// each scene shows each palette with, three built-in colours for ids no
// palette holds, and the notices of colour edits.
class CM_PaletteList : public CPersistentObjBase, public CM_SceneObserverInterface, public CM_PaletteListObservable
{
public:
    // Palette id -> chosen style.
    using StyleMap = std::map<CM_ColorId_t, CM_StyleId>;
    using SceneStyles = std::map<int32_t, StyleMap>;

    // `recordsUndo`: whether colour recovery files an undo step.
    explicit CM_PaletteList(bool recordsUndo = true);
    ~CM_PaletteList() override;
    CM_PaletteList(const CM_PaletteList&) = delete;
    CM_PaletteList& operator=(const CM_PaletteList&) = delete;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    void OnSceneNotice(const CM_SceneNotice& notice) override;

    // Palettes.
    CM_Palette* CreateDefaultPalette();
    CM_Palette* CreateNewPalette(const UT_String& name, const UT_String& typeName);
    // False, changing nothing, when a palette with the same id is listed;
    // otherwise the list owns the palette.
    bool Insert(CM_Palette* palette, int index);
    void RemovePalette(const CM_ColorId_t& paletteId);
    size_t RemovePalette(size_t position);
    size_t GetPaletteCount() const { return m_palettes.size(); }
    CM_Palette* GetPalette(size_t index) const { return index < m_palettes.size() ? m_palettes[index].get() : nullptr; }
    CM_Palette* GetPalette(const CM_ColorId_t& paletteId) const;
    CM_Palette* GetPaletteByName(const UT_String& name) const;
    bool DoesNameExist(const UT_String& name) const { return GetPaletteByName(name) != nullptr; }
    UT_String GetUniqueName(const UT_String& name) const;
    uint32_t GetCurrentPalette() const { return m_currentPalette; }
    void ClearModifiedFlag(bool flag);

    // Colour lookups. GetColor never answers null: an id no palette holds is
    // a built-in colour or "NoColor".
    CM_StylizedColor GetColor(const AS_DopeSheetId& scene, const CM_ColorId_t& id) const;
    // Null colour when no palette holds the id or the scene is unknown.
    CM_StylizedColor GetRealColor(const AS_DopeSheetId& scene, const CM_ColorId_t& id) const;
    CM_Palette* GetPaletteForColor(const CM_ColorId_t& id) const;
    bool WhereIsColor(const CM_ColorId_t& id, CM_Palette*& palette, int& index) const;
    // Solid colours showing `rgb` in `scene`; an "Auto" colour is added to
    // the first palette when there is none.
    std::vector<CM_ColorId_t> GetOrAddColor(const AS_DopeSheetId& scene, uint32_t rgb);
    // The style `scene` shows `palette` with; the palette's current style
    // when the scene has made no choice for it.
    CM_StyleId GetSceneStyle(const AS_DopeSheetId& scene, const CM_Palette& palette) const;
    const CM_StyleId& GetBuiltInStyle() const { return m_builtInStyle; }

    // Scene bookkeeping.
    void SetPaletteStyleFor(const AS_DopeSheetId& scene, const CM_ColorId_t& paletteId, const CM_StyleId& style);
    void OnAddNewPalette(const CM_Palette* palette);
    void RemovePaletteClone(CM_Palette* palette, const CM_StyleId& style);
    void OnRemovePaletteStyle(const CM_Palette* palette, const CM_StyleId& style);
    void AddNewScene(const AS_DopeSheetId& scene);
    void RemoveScene(const AS_DopeSheetId& scene);
    void CurrentSceneChange(const AS_DopeSheetId& scene);
    void CheckIntegrity(const std::vector<AS_DopeSheetId>& scenes);
    const SceneStyles& GetSceneStyles() const { return m_sceneStyles; }
    // Replaces every live scene's choices, as an undo of a palette removal
    // or replacement brings them back.
    void SetSceneStyles(const SceneStyles& styles);

    bool SetAutomaticColorUpdate(bool on);
    bool GetAutomaticColorUpdate() const { return m_automaticColorUpdate; }
    bool RecordsUndo() const { return m_recordsUndo; }

    // Puts back the colours drawings use but no palette holds. On entry the
    // records own their colours; afterwards every colour is in a palette or
    // destroyed and the records hold none.
    void RecoverPalette(std::map<CM_ColorId_t, CM_ColorRecoveryInfo>& entries, const AS_DopeSheetId& scene);

    // Sends a notice to every observer.
    void Notify(CM_PaletteListData::PaletteListNotif_t kind, const CM_ColorId_t& paletteId);

private:
    void ObserveCurrentAnimationSet();
    CM_StylizedColor FindColor(const AS_DopeSheetId& scene, const CM_ColorId_t& id) const;
    StyleMap FirstTypeStyles() const;

    std::vector<std::unique_ptr<CM_Palette>> m_palettes;
    std::vector<std::unique_ptr<CM_Color>> m_builtInColors;
    CM_ColorMap m_builtIn;
    CM_Color* m_noColor = nullptr;
    CM_StyleId m_builtInStyle;
    bool m_automaticColorUpdate = false;
    bool m_recordsUndo;
    uint32_t m_currentPalette = 0;
    SceneStyles m_sceneStyles;
    SceneStyles m_removedSceneStyles;
    StyleMap m_oldFileStyles;

    // Results of GetColor, valid while the model generation stands.
    struct LookupKey
    {
        int32_t scene;
        CM_ColorId_t id;
        bool operator==(const LookupKey&) const = default;
    };
    struct LookupKeyHash
    {
        size_t operator()(const LookupKey& k) const noexcept
        {
            return std::hash<int64_t>()(k.id.GetValue() ^ (int64_t(k.scene) << 40));
        }
    };
    static constexpr size_t kMaxCachedLookups = 1u << 16;
    mutable std::unordered_map<LookupKey, CM_StylizedColor, LookupKeyHash> m_lookupCache;
    mutable uint64_t m_cacheGeneration = ~uint64_t(0);
};
