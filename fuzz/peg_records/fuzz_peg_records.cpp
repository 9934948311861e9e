// Records of the animated transformation as a project or a payload brings
// them: the first byte picks the store (bit 0 self-contained, the rest the
// file version: 30, 31, 51 to 58, or a payload version 10001 to 10005), the
// second what is read: framed objects (pegs, cameras, effect levels and their
// shared data), a peg's properties (dropped or applied), a camera record or
// an effect level's drag properties. Every failure must be the storage
// error; whatever was read is then evaluated at a spread of frames, and
// framed objects are written again and must read back the same.
#include "AS_CameraLevelObj.h"
#include "AS_CommonLevel.h"
#include "AS_CommonPegLevel.h"
#include "AS_EffectLevel.h"
#include "AS_PegLevelObj.h"
#include "../RecordRoundTrip.h"
#include "CPersistentStore.h"
#include "DB_BufferFile.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DD_DragDataStore.h"
#include "FX_ColorTransform.h"
#include "SP_Cube.h"
#include "VS_Matrix.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

const int32_t kVersions[] = {30, 31, 51, 52, 53, 54, 55, 56, 57, 58, 10001, 10002, 10003, 10004, 10005};
const double kFrames[] = {-3.0, 0.0, 0.5, 1.0, 4.0, 17.0, 250.0, 99999.0};

void Evaluate(AS_PegLevelBase& peg)
{
    VS_Matrix m;
    for (const double frame : kFrames) {
        peg.GetMatrix(m, frame);
        peg.GetTranslationRotationMatrix(m, frame);
        peg.GetInvTranslationRotationMatrix(m, frame);
        peg.GetTranslationMatrix(m, frame);
        C3DPoint at, before, after;
        peg.GetPegMotionPathBracketedFramePoint(static_cast<int>(frame), at, before, after);
    }
    peg.PegRange();
    peg.LastPegFrameWithLoops();
    SP_Cube cube;
    m.IdentityMatrix();
    peg.GetBoundingCube(cube, m);
}

void Evaluate(CPersistentObjBase* object)
{
    if (auto* peg = dynamic_cast<AS_PegLevelBase*>(object)) {
        if (peg->GetCommonPegLevel())
            Evaluate(*peg);
    } else if (auto* camera = dynamic_cast<AS_CameraLevelObj*>(object)) {
        for (const double frame : kFrames)
            camera->GetFOVValueAt(frame);
    } else if (auto* effect = dynamic_cast<AS_EffectLevel*>(object)) {
        for (const double frame : kFrames)
            effect->GetEffectiveFrameNumber(static_cast<int>(frame));
        effect->LastFrame();
    }
}

constexpr std::size_t kMaxObjects = 16;

std::vector<std::unique_ptr<CPersistentObjBase>> ReadAll(DB_Stream& stream, bool selfContained, int32_t version)
{
    return fuzz_support::ReadAll(stream, selfContained, version, kMaxObjects);
}

using fuzz_support::WriteAll;

void Framed(DB_BufferFile& file, bool selfContained, int32_t version)
{
    std::vector<std::unique_ptr<CPersistentObjBase>> objects;
    try {
        objects = ReadAll(file, selfContained, version);
    } catch (const DB_Exception&) {
        return;
    }
    for (const auto& object : objects)
        Evaluate(object.get());
    std::vector<uint8_t> first;
    try {
        first = WriteAll(objects, selfContained);
    } catch (const DB_Exception&) {
        // A level whose shared data was of another class has none to write.
        return;
    }
    DB_BufferFile again;
    again.SetBuffer(first.data(), static_cast<uint32_t>(first.size()), false);
    const auto reread = ReadAll(again, selfContained, CPersistentStore::kCurrentVersion);
    if (WriteAll(reread, selfContained) != first)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const bool selfContained = data[0] & 1;
    const int32_t version = kVersions[(data[0] >> 1) % std::size(kVersions)];
    const int kind = data[1] % 4;
    DB_BufferFile file;
    file.SetBuffer(const_cast<unsigned char*>(data + 2), static_cast<uint32_t>(size - 2), false);
    if (kind == 0) {
        Framed(file, selfContained, version);
        return 0;
    }
    CPersistentStore store(file, selfContained);
    store.SetFileVersion(version);
    try {
        if (kind == 1) {
            std::unique_ptr<AS_PegLevelObj> peg(AS_PegLevelObj::BuildPeg(UT_String("Peg"), 2003, 5));
            peg->DropProperties(store, (data[1] & 4) != 0);
            if (data[1] & 8)
                peg->RestoreDroppedPeg();
            Evaluate(*peg);
        } else if (kind == 2) {
            std::unique_ptr<AS_CameraLevelObj> camera(AS_CameraLevelObj::BuildLevel(UT_String("Camera"), 2003));
            camera->DropProperties(store);
            Evaluate(camera.get());
        } else {
            std::unique_ptr<AS_EffectLevel> effect(
                AS_EffectLevel::BuildLevel(UT_String("Effect"), 2003, new FX_ColorTransform));
            // Drag properties arrive in a data store, past the part the drop
            // side reads itself.
            DD_DragDataStore properties(data + 2, static_cast<uint32_t>(size - 2));
            properties.GetStore().SetFileVersion(version);
            effect->DropProperties(&properties, true);
            Evaluate(effect.get());
        }
    } catch (const DB_Exception&) { }
    return 0;
}
