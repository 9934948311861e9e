// Reads arbitrary bytes as an Illustrator or FreeHand file into a drawing,
// in a project of one scene: header checks, the setup's gradients, the
// scanner, the grammar and the drawing built from it. A bad file must fail
// with a warning (dropped here, no handler is installed), never crash,
// hang or allocate without bound.
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CM_PaletteList.h"
#include "GR_VectorDrawingObj.h"
#include "IM_IllustratorAi.h"
#include "PL_FilePath.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct FuzzIllustratorWorld
{
    FuzzIllustratorWorld()
    {
        auto* scene = new CDopeSheetObj;
        scene->Initialize(1, UT_String("Scene"), m_set.GetMainPaletteList());
        m_set.AddDopeSheet(scene, -1);
        m_set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        m_file = (std::filesystem::temp_directory_path() / ("pellar_fuzz_ai_" + std::to_string(getpid()) + ".ai"))
                     .string();
    }
    ~FuzzIllustratorWorld() { std::filesystem::remove(m_file); }

    CAnimationSetObj m_set;
    std::string m_file;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzIllustratorWorld world;
    {
        std::ofstream out(world.m_file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    const std::vector<PL_FileSpec> files {PL_FileSpec(UT_String(world.m_file.c_str()))};
    AS_CellIterator cursor(world.m_set.GetCurrentDopeSheet(), nullptr);
    IM_IllustratorAi reader(cursor, files, &world.m_set);
    std::unique_ptr<GR_VectorDrawingObj> drawing = reader.ReadDrawing(files.front());
    if (drawing)
        drawing->GetLayerCount();
    // Palettes a run kept would slow every later run.
    CM_PaletteList* list = world.m_set.GetCurrentPaletteList();
    while (list && list->GetPaletteCount() > 0)
        list->RemovePalette(size_t(0));
    return 0;
}
