#pragma once

#include "AS_DopeSheetId.h"
#include "VS_Matrix.h"
#include "flaColorXForm.h"

#include <memory>
#include <utility>
#include <vector>

class AS_DopeSheetLevelObj;
class CM_PaletteList;

// One composed render-list entry of an SWF export frame: what every
// converter needs to place it (world matrix, colour transform, mask count,
// colour context, the frame of its own scene) and, for an effect group, the
// entries inside it.
class FL_Info
{
public:
    class LevelList : public std::vector<std::pair<AS_DopeSheetLevelObj*, FL_Info*>>
    {
    public:
        LevelList() = default;
        ~LevelList();
        LevelList(const LevelList&) = delete;
        LevelList& operator=(const LevelList&) = delete;
        static void DeleteAllInfoPtrs(LevelList& list);
    };

    // Takes ownership of children (may be null).
    FL_Info(const float* offsets, const float* multipliers, const VS_Matrix& matrix, const CM_PaletteList* palettes,
        const AS_DopeSheetId& sceneId, int frame, int maskCount, LevelList* children);
    ~FL_Info();
    FL_Info(const FL_Info&) = delete;
    FL_Info& operator=(const FL_Info&) = delete;

    // Multipliers x 256 and offsets, each truncated to an integer and then to
    // 16 bits.
    flaColorXForm GetFlaColorTransform() const;

    LevelList* GetChildren() const { return m_children.get(); }
    const VS_Matrix& GetMatrix() const { return m_matrix; }
    const float* GetOffsets() const { return m_offsets; }
    const float* GetMultipliers() const { return m_multipliers; }
    int GetMaskCount() const { return m_maskCount; }
    const CM_PaletteList* GetPaletteList() const { return m_palettes; }
    const AS_DopeSheetId& GetSceneId() const { return m_sceneId; }
    int GetFrame() const { return m_frame; }

private:
    std::unique_ptr<LevelList> m_children;
    VS_Matrix m_matrix;
    float m_offsets[4] = {0, 0, 0, 0};
    float m_multipliers[4] = {1, 1, 1, 1};
    int m_maskCount = 0;
    const CM_PaletteList* m_palettes = nullptr;
    AS_DopeSheetId m_sceneId;
    int m_frame = 0;
};
