#pragma once

#include "CM_Types.h"
#include "SDK_ImporterSDK.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class CM_BaseColorObj;
class CM_Palette;
class CM_PaletteList;

// Palettes and colours for plug-ins, in the target project's current
// palette list. Within one file a colour asked for twice is added once; new
// palettes and colours added to palettes that existed are filed for undo.
class IM_PaletteManagerImpl : public SDK_PaletteManager
{
public:
    enum UndoRedoType : int32_t
    {
        kPalette = 0,
        kColor = 1
    };

    SDK_Palette* FindOrAddPalette(char const* name) override;
    SDK_Palette* AddPalette(char const* name) override;
    SDK_ColorID* FindOrAddColor(SDK_Palette* palette, SDK_RGBA const& colour) override;
    SDK_ColorID* AddColor(SDK_Palette* palette, SDK_RGBA const& colour) override;
    SDK_GradientID* FindOrAddGradient(SDK_Palette* palette, SDK_Gradient const& gradient) override;
    SDK_GradientID* AddGradient(SDK_Palette* palette, SDK_Gradient const& gradient) override;
    SDK_TextureID* AddTexture(SDK_Palette* palette, int width, int height, SDK_RGBA const* pixels, bool tiled) override;

    // Closes a file: palettes it created are announced when they hold
    // colours and removed when empty; the file's colour memory is emptied.
    void ResetUndoRedo();
    void AddUndoRedo(UndoRedoType type, CM_Palette* palette, CM_BaseColorObj* colour);

private:
    struct GradientEntry
    {
        CM_ColorId_t m_palette;
        SDK_Gradient m_gradient;
        CM_BaseColorObj* m_colour;
    };

    CM_PaletteList* PaletteList() const;
    bool CreatedDuringFile(const CM_Palette* palette) const;

    // In creation order: never ordered by address. The id finds the
    // palette again without touching a pointer that may have gone.
    std::vector<std::pair<CM_Palette*, CM_ColorId_t>> m_created;
    std::map<std::pair<int64_t, uint32_t>, CM_BaseColorObj*> m_colors;
    std::vector<GradientEntry> m_gradients;
};
