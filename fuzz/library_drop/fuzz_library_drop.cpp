// A library item of arbitrary bytes dropped into a real scene (a drawing
// column, a bitmap column with a drawing on frame 0, a sound column and a
// media-link column), through the real image loader and sound reader and an
// SWF import that fails. The first byte picks the drop: bits 0-1 the item's
// kind (image, sound, SWF movie, template), bit 2 a new level or the column,
// bits 3-4 the column, bits 5-6 the write kind, bit 7 a link; the rest is the
// item's bytes. A drop without an inverse leaves no level behind (and, but
// for a drawings-only drop, the scene's record as it was); an inverse takes
// the drop back to the levels there were.
#include "AS_BitmapLevelObj.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_MediaLinkLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SceneModelHooks.h"
#include "AS_SoundLevel.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DC_StoreColorContext.h"
#include "DD_DragFile.h"
#include "DD_DragFileDescriptor.h"
#include "DD_FileDragAdapter.h"
#include "FL_FlashImport.h"
#include "GR_VectorDrawingObj.h"
#include "TB_CatalogNode.h"
#include "TB_SceneModelAccess.h"
#include "TB_ZarvexTemplate.h"
#include "UT_Command.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

class Item : public TB_TemplateNode
{
public:
    Item(TB_CatalogNode* catalogue, const char* name, NodeType type)
        : TB_TemplateNode(catalogue, UT_String(name), type, false)
    { }
    DD_DragFileDescriptor* CreateDragFileDescriptor() const override
    {
        switch (GetFileType()) {
        case kImageFile:
            return new DD_DragImageFileDescriptor;
        case kSoundFile:
            return new DD_DragSoundFileDescriptor;
        default:
            return new DD_DragMovieFileDescriptor;
        }
    }
};

std::vector<unsigned char> Record(CDopeSheetObj& scene)
{
    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        DC_StoreColorContext context(store, scene);
        for (const auto& elem : scene.GetLevelList()) {
            if (!elem.m_removed)
                store.StoreObject(elem.m_level);
        }
        scene.GetSPCompositionOrder()->Store(store);
    }
    return std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

std::vector<DopeSheetLevelId> LiveLevels(CDopeSheetObj& scene)
{
    std::vector<DopeSheetLevelId> ids;
    for (const auto& elem : scene.GetLevelList()) {
        if (!elem.m_removed)
            ids.push_back(elem.m_level->GetLevelId());
    }
    return ids;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = [] {
        AS_InstallSceneModelHooks();
        TB_InstallSceneModelAccess();
        DD_InstallTemplateDrop();
        FL_FlashImport::SetReader(
            [](const unsigned char*, uint32_t, const UT_String&, CDopeSheetObj&, UT_Progress*) { return false; });
        return true;
    }();
    (void)installed;
    if (size < 1)
        return 0;
    CAnimationSetObj set;
    auto* scene = new CDopeSheetObj;
    scene->Initialize(1, UT_String("Scene"), set.GetMainPaletteList());
    set.AddDopeSheet(scene, -1);
    set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
    CAnimationSetObj::s_pAS = &set;
    scene->AddLevel(AS_MediaLinkLevelObj::BuildLevel(UT_String("Link"), 3004));
    scene->AddLevel(AS_SoundLevel::BuildLevel(UT_String("Voice"), 3003));
    scene->AddLevel(AS_BitmapLevelObj::BuildLevel(UT_String("Photo"), 3002));
    scene->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), 3001));
    auto& photo = dynamic_cast<AS_DrawingLevelObj&>(*scene->GetLevelPtr(3002));
    const DopeSheetDrawingId id = photo.CreateDrawing(UT_String("P"));
    photo.GetDrawing(id)->SetDrawingObj(new GR_VectorDrawingObj);
    photo.SetCellDrawingId(id, 0, 1);

    {
        TB_CatalogNode catalogue(nullptr, UT_String("Library"), false);
        TB_TemplateNode* item = nullptr;
        switch (data[0] & 3) {
        case 0:
            item = new Item(&catalogue, "Item.png", TB_Node::kImageFile);
            break;
        case 1:
            item = new Item(&catalogue, "Item.wav", TB_Node::kSoundFile);
            break;
        case 2:
            item = new Item(&catalogue, "Item.swf", TB_Node::kMovieFile);
            break;
        default:
            item = new TB_ZarvexTemplate;
            break;
        }
        item->SetFileBuffer(std::vector<char>(data + 1, data + size));
        catalogue.AddChild(item);

        DD_DropMode mode;
        mode.m_copy = !(data[0] & 128);
        mode.m_link = data[0] & 128;
        mode.m_writeKind = 1 + ((data[0] >> 5) & 3);
        const bool newLevel = data[0] & 4;
        AS_SPCompositionOrder& order = *scene->GetSPCompositionOrder();
        const AS_COVisIdx column(3, int((data[0] >> 3) & 3) % std::max(order.GetVisibleSize(3), 1));

        const std::vector<unsigned char> before = Record(*scene);
        const std::vector<DopeSheetLevelId> levels = LiveLevels(*scene);
        const DD_FileDragAdapter adapter(
            new DD_DragFile(item->GetGuid(), item->GetName()), item->CreateDragFileDescriptor(), nullptr, nullptr);
        std::unique_ptr<UT_Command> inverse;
        try {
            inverse = adapter.DropToDopsheetObject(*scene, order, mode, newLevel, column, 2, false, &set, true);
        } catch (...) {
            // A drop passes no error on.
            std::abort();
        }
        if (inverse) {
            delete inverse->Execute();
            Check(LiveLevels(*scene) == levels);
        } else {
            Check(LiveLevels(*scene) == levels);
            if (mode.m_writeKind != DD_DropMode::kDrawingsOnly && !newLevel)
                Check(Record(*scene) == before);
        }
    }
    CAnimationSetObj::s_pAS = nullptr;
    return 0;
}
