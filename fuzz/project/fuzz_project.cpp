// Loads arbitrary bytes as the project record ("AnimationSet") with every
// scene, level tree and level it frames. The first byte picks the file
// version among those a project file may carry. What loads is used the way
// the program uses an opened project (scenes made current, default levels,
// names made unique, a project store and a reload), so that a record that
// reads but breaks a later step is found too. Every failure must be the
// storage error.
#include "AS_SPCompositionOrder.h"
#include "AS_SceneModelHooks.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "DB_BufferFile.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr int32_t kVersions[] = {30, 31, 51, 52, 53, 54, 55, 56, 57, 58};

void Use(CAnimationSetObj& set)
{
    for (CDopeSheetObj* scene : set.GetDopeSheetOrder()) {
        set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        scene->GetDSMaxRange();
        scene->UniqLevelName(UT_String(u"Camera 1"));
        scene->CanDeleteLevelList({2001, 2002});
        const AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        for (int i = 0; i < order->GetSize(); ++i)
            order->GetLevelPtr(i);
    }
    DB_MemFile copy;
    {
        CPersistentStore store(copy, false);
        set.Store(store);
    }
    CPersistentStore store(copy, false);
    CAnimationSetObj again;
    again.Load(store);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool hooksInstalled = (AS_InstallSceneModelHooks(), true);
    (void)hooksInstalled;
    if (size < 1)
        return 0;
    const int32_t version = kVersions[data[0] % std::size(kVersions)];
    DB_BufferFile file;
    file.SetBuffer(const_cast<unsigned char*>(data + 1), static_cast<uint32_t>(size - 1), false);
    CPersistentStore store(file, false);
    store.SetFileVersion(version);
    try {
        CAnimationSetObj set;
        set.Load(store);
        Use(set);
    } catch (const DB_Exception&) {
    }
    return 0;
}
