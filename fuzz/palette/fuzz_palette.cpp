// Loads arbitrary bytes as a colour-model record: the first byte picks a
// colour, a palette, a palette list, a recovery command or a map of recovery
// records, the second the file version (50 to 58). What loads is then used
// the way drawings and editors use it (look-ups, scene bookkeeping, a store
// and a reload), so that a record that reads but breaks a later look-up is
// found too. Every failure must be a DB_Exception.
#include "CM_Color.h"
#include "CM_ColorRecoveryInfo.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"
#include "CM_RecoverColors.h"
#include "CPersistentStore.h"
#include "DB_BufferFile.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

template <class F> void Attempt(F action)
{
    try {
        action();
    } catch (const DB_Exception&) { }
}

template <class T> void StoreAndReload(const T& object)
{
    DB_MemFile copy;
    {
        CPersistentStore store(copy, true);
        object.Store(store);
    }
    CPersistentStore store(copy, true);
    T again;
    again.Load(store);
}

void UsePalette(const CM_Palette& palette)
{
    const CM_StyleId style = palette.GetCurrentStyleId();
    palette.GetColors(style, 0);
    for (const auto& colour : palette.GetColorList()) {
        palette.GetColor(colour->GetColorId());
        if (const auto* solid = dynamic_cast<const CM_Color*>(colour.get())) {
            solid->GetColor(style);
            solid->GetColor(style, 0.5);
        }
    }
}

void UseList(CM_PaletteList& list)
{
    list.CheckIntegrity({0, 1});
    list.CurrentSceneChange(1);
    for (size_t i = 0; i < list.GetPaletteCount(); ++i) {
        const CM_Palette* palette = list.GetPalette(i);
        UsePalette(*palette);
        for (const auto& colour : palette->GetColorList()) {
            list.GetColor(0, colour->GetColorId());
            list.GetRealColor(5, colour->GetColorId());
        }
    }
    list.GetOrAddColor(0, 0x123456);
    list.GetUniqueName(UT_String(u"Palette 2147483647"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int kind = data[0] % 5;
    const int32_t version = 50 + data[1] % 9;
    DB_BufferFile file;
    file.SetBuffer(const_cast<unsigned char*>(data + 2), static_cast<uint32_t>(size - 2), false);
    CPersistentStore store(file, true);
    store.SetFileVersion(version);
    CM_PaletteList context(false);
    context.AddNewScene(0);
    store.SetColorContext(&context, 0);

    Attempt([&] {
        switch (kind) {
        case 0: {
            CM_Color colour;
            colour.Load(store);
            const CM_StyleId style = colour.GetFirstStyle();
            colour.GetColor(style, 0.3);
            colour.ChangeColorType(CM_Color::kLinearGradient);
            colour.AddColorMarker(style, CM_GradientData(0.5, CM_Rgba(1, 2, 3, 4)));
            StoreAndReload(colour);
            break;
        }
        case 1: {
            CM_Palette palette;
            palette.Load(store);
            UsePalette(palette);
            StoreAndReload(palette);
            break;
        }
        case 2: {
            CM_PaletteList list(false);
            list.Load(store);
            UseList(list);
            StoreAndReload(list);
            break;
        }
        case 3: {
            CM_RecoverColors command;
            command.Load(store);
            break;
        }
        default: {
            CM_ColorRecoveryMap records;
            store >> records;
            CM_PaletteList list(false);
            list.AddNewScene(0);
            list.SetAutomaticColorUpdate(true);
            list.RecoverPalette(records, 0);
            UseList(list);
            break;
        }
        }
    });
    return 0;
}
