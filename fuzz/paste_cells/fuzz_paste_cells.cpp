// An exposure-sheet clipboard body from any process pasted into a real
// scene (a drawing column with a clone, a bitmap column, a sound column and a
// peg). The first byte picks the paste: bits 0-1 the target column, bits 2-3
// the write kind, bit 4 the auto-extension, bits 5-7 the frame; the rest is
// the body. Any failure must stay inside the paste (it answers false); a
// refused paste leaves the scene's record byte for byte as it was and the
// undo history empty; an accepted one files exactly one undo step, which
// brings back every cell and drawing.
#include "AS_BitmapLevelObj.h"
#include "AS_CellIterator.h"
#include "AS_ClonableLevel.h"
#include "AS_CommonDrawingLevel.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SceneModelHooks.h"
#include "AS_SoundLevel.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DC_ClipBoardInfo.h"
#include "DC_StoreColorContext.h"
#include "DD_DropMode.h"
#include "GR_VectorDrawingObj.h"
#include "UT_UndoRedoManager.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> Bytes(const CDopeSheetObj& scene, const CPersistentObjBase* object)
{
    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        DC_StoreColorContext context(store, scene);
        store.StoreObject(object);
    }
    return std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

std::vector<unsigned char> Record(CDopeSheetObj& scene)
{
    std::vector<unsigned char> record;
    for (const auto& elem : scene.GetLevelList()) {
        if (elem.m_removed)
            continue;
        const std::vector<unsigned char> level = Bytes(scene, elem.m_level);
        record.insert(record.end(), level.begin(), level.end());
    }
    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        scene.GetSPCompositionOrder()->Store(store);
    }
    record.insert(record.end(), file.GetBuffer(), file.GetBuffer() + file.GetLength());
    return record;
}

// What the drawing columns show over their first frames and how many
// drawings they hold.
std::vector<std::string> Shown(CDopeSheetObj& scene)
{
    std::vector<std::string> shown;
    for (const auto& elem : scene.GetLevelList()) {
        auto* level = dynamic_cast<AS_DrawingLevelObj*>(elem.m_level);
        if (elem.m_removed || !level)
            continue;
        shown.push_back(std::to_string(std::distance(level->BeginDrawing(), level->EndDrawing())));
        for (unsigned frame = 0; frame < 40; ++frame) {
            AS_DopeSheetDrawingObj* drawing = level->GetDrawing(frame);
            shown.push_back(drawing ? drawing->GetNameSuffix().utf8() : std::string());
        }
    }
    return shown;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = (AS_InstallSceneModelHooks(), true);
    (void)installed;
    if (size < 1)
        return 0;
    CAnimationSetObj set;
    auto* scene = new CDopeSheetObj;
    scene->Initialize(1, UT_String("Scene"), set.GetMainPaletteList());
    set.AddDopeSheet(scene, -1);
    set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
    CAnimationSetObj::s_pAS = &set;
    scene->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), 3001));
    auto& ink = dynamic_cast<AS_DrawingLevelObj&>(*scene->GetLevelPtr(3001));
    for (unsigned i = 0; i < 3; ++i) {
        const DopeSheetDrawingId id = ink.CreateDrawing(UT_String(std::to_string(i + 1).c_str()));
        auto* content = new GR_VectorDrawingObj;
        content->SetPivot(double(i), 1.0);
        ink.GetDrawing(id)->SetDrawingObj(content);
        ink.SetCellDrawingId(id, 2 * i, 2);
    }
    scene->CloneLevel(3001, -1, true);
    scene->AddLevel(AS_BitmapLevelObj::BuildLevel(UT_String("Photo"), 3002));
    scene->AddLevel(AS_SoundLevel::BuildLevel(UT_String("Voice"), 3003));
    scene->AddLevel(AS_PegLevelObj::BuildPeg(UT_String("Peg"), 3000, 6));

    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    const int columns = std::max(order->GetVisibleSize(3), 1);
    const AS_COVisIdx column(3, int(data[0] & 3) % columns);
    const int frame = (data[0] >> 5) & 7;
    AS_CellIterator cells(scene, order);
    cells.SetSelection(frame, column, frame, column);
    cells.SetCurrentPos(frame, column);
    DD_DropMode mode = DD_DropMode::GetClipBoardDefault();
    mode.m_writeKind = 1 + ((data[0] >> 2) & 3);
    mode.m_autoExtendExposure = data[0] & 16;

    const std::vector<unsigned char> before = Record(*scene);
    const std::vector<std::string> shownBefore = Shown(*scene);
    DB_MemFile body;
    body.Write(data + 1, uint32_t(size - 1));
    unsigned height = 0;
    unsigned width = 0;
    UT_UndoRedoManager& undo = *set.GetUndoRedoManager();
    if (DC_ClipBoardInfo::PasteBody(&set, cells, mode, false, body, height, width)) {
        Check(!undo.IsUndoListEmpty());
        Check(undo.Undo());
        Check(undo.IsUndoListEmpty());
        // The cells and drawings are back (the levels may keep empty cells
        // at their ends).
        Check(Shown(*scene) == shownBefore);
    } else {
        Check(undo.IsUndoListEmpty());
        Check(Record(*scene) == before);
    }
    CAnimationSetObj::s_pAS = nullptr;
    return 0;
}
