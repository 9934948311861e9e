// Cells and drawings pasted or dragged onto a vector drawing level: the
// first byte picks the payload's data version (bits 1 to 7: 30, 31, 51 to
// 58, or a payload version 10001 to 10005; bit 0 is not used), the
// second the drop mode (write kind, drawing mode, auto-extend, key-frame
// mode, drawing timing, template source, update colours); the rest is the
// dragged sequence, framed. Reading may fail only with the storage error.
// The drop, the template update query and apply, and dragging the result
// out again must then work whatever the frames carry.
#include "AS_DopeSheetId.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SceneModelHooks.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CPersistentStore.h"
#include "DB_BufferFile.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DB_RegisterObjList.h"
#include "DD_DragMode.h"
#include "DD_DrawingUpdateInfoCol.h"
#include "DD_DropMode.h"
#include "DD_SharedCellsBankList.h"
#include "GR_VectorDrawingObj.h"
#include "UT_ComplexCommand.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>

namespace {

const int32_t kVersions[] = {30, 31, 51, 52, 53, 54, 55, 56, 57, 58, 10001, 10002, 10003, 10004, 10005};
constexpr std::size_t kHeader = 2;

DD_DropMode ModeFrom(uint8_t bits)
{
    DD_DropMode mode;
    mode.m_writeKind = 1 + (bits & 3);
    mode.m_drawingMode = (bits & 4) ? DD_DropMode::kReplaceDrawings : DD_DropMode::kNewDrawings;
    mode.m_autoExtendExposure = bits & 8;
    mode.m_keyFrameMode = bits & 16;
    mode.m_drawingTiming = !(bits & 32);
    if (bits & 64)
        mode.SetTemplateSource(UT_Id(7), UT_Id(8));
    mode.m_updateColors = bits & 128;
    return mode;
}

// Drawings 1 and 2 shown at frames 0 to 5, so that names collide.
std::unique_ptr<AS_VectorGraphicLevelObj> Target()
{
    std::unique_ptr<AS_VectorGraphicLevelObj> level(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), 1));
    for (const char* name : {"1", "2"})
        level->CreateDopeSheetDrawingObj(UT_String(name))->SetDrawingObj(new GR_VectorDrawingObj);
    level->SetCellDrawingId(level->FindDrawing(UT_String("1")), 0, 3);
    level->SetCellDrawingId(level->FindDrawing(UT_String("2")), 3, 3);
    return level;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = (AS_InstallSceneModelHooks(), true);
    (void)installed;
    if (size < kHeader)
        return 0;
    const int32_t version = kVersions[(data[0] >> 1) % std::size(kVersions)];
    const DD_DropMode mode = ModeFrom(data[1]);
    DB_BufferFile file;
    file.SetBuffer(const_cast<unsigned char*>(data + kHeader), static_cast<uint32_t>(size - kHeader), false);
    CPersistentStore store(file, true);
    store.SetFileVersion(version);
    std::unique_ptr<CPersistentObjBase> sequence;
    try {
        sequence.reset(store.LoadDynamic());
    } catch (const DB_Exception&) {
        return 0;
    }

    const AS_DopeSheetId scene(1);
    auto level = Target();
    {
        DD_SharedCellsBankList banks;
        DB_RegisterObjList list;
        AS_SPCompositionOrder order;
        UT_ComplexCommand undo;
        level->DropSequence(2, 3, *sequence, mode, banks, list, false, scene, order, nullptr, &undo);
        level->ComputeDropSequenceRange(2, 3, mode);
    }
    {
        DD_DrawingUpdateInfoCol info;
        info.SetTemplateLevelName(UT_String("Ink"));
        level->QueryUpdateDrawings(*sequence, mode, info);
        DD_SharedCellsBankList banks;
        DB_RegisterObjList list;
        std::set<CPersistentObjBase*> loaded;
        std::set<CPersistentObjBase*> used;
        level->UpdateDrawings(*sequence, banks, list, mode, info, loaded, used, scene);
        if (loaded != used)
            std::abort();
    }

    // What the level now shows drags out and drops into an empty level,
    // which then shows the same drawings frame by frame.
    const int32_t frames = level->LastFrame() + 1;
    DB_RegisterObjList written;
    auto again = level->CreateSequence(0, frames, written, DD_DragMode(), scene, nullptr);
    if (!again)
        std::abort();
    std::unique_ptr<AS_VectorGraphicLevelObj> copy(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Copy"), 2));
    DD_SharedCellsBankList banks;
    DB_RegisterObjList list;
    AS_SPCompositionOrder order;
    copy->DropSequence(0, frames, *again, DD_DropMode(), banks, list, false, scene, order, nullptr, nullptr);
    for (int32_t frame = 0; frame < frames; ++frame) {
        AS_DopeSheetDrawingObj* shown = level->GetDrawing(unsigned(frame));
        AS_DopeSheetDrawingObj* copied = copy->GetDrawing(unsigned(frame));
        if (!shown != !copied || (shown && shown->GetNameSuffix() != copied->GetNameSuffix()))
            std::abort();
    }
    return 0;
}
