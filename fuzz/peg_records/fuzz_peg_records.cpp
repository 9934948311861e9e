// Records of the animated transformation as a project or a payload brings
// them: the first byte picks the store (bit 0 self-contained, the rest the
// file version: 30, 31, 51 to 58, or a payload version 10001 to 10005), the
// second what is read: framed objects (pegs, cameras, effect levels and their
// shared data), a peg's properties (dropped or applied), a camera record or
// an effect level's drag properties. Every failure must be the storage
// error; whatever was read is then evaluated at a spread of frames, and
// framed objects are written again and must read back the same. A peg's
// matrices, path points and path box must come out the same bits however
// often and in whatever order they are read, before and after an edit,
// and the same as those of a copy read back from the written records.
#include "../PegReadings.h"
#include "../RecordRoundTrip.h"
#include "AS_CameraLevelObj.h"
#include "AS_CommonLevel.h"
#include "AS_CommonPegLevel.h"
#include "AS_EffectLevel.h"
#include "AS_PegLevelObj.h"
#include "C3DFunction.h"
#include "CFunctionBase.h"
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
#include <cstring>
#include <memory>
#include <vector>

namespace {

const int32_t kVersions[] = {30, 31, 51, 52, 53, 54, 55, 56, 57, 58, 10001, 10002, 10003, 10004, 10005};

using fuzz_support::Check;
using fuzz_support::Readings;

void Evaluate(AS_PegLevelBase& peg)
{
    Check(Readings(peg, false) == Readings(peg, true));
}

void Evaluate(CPersistentObjBase* object)
{
    if (auto* peg = dynamic_cast<AS_PegLevelBase*>(object)) {
        if (peg->GetCommonPegLevel())
            Evaluate(*peg);
    } else if (auto* camera = dynamic_cast<AS_CameraLevelObj*>(object)) {
        for (const double frame : fuzz_support::kPegFrames)
            camera->GetFOVValueAt(frame);
    } else if (auto* effect = dynamic_cast<AS_EffectLevel*>(object)) {
        for (const double frame : fuzz_support::kPegFrames)
            effect->GetEffectiveFrameNumber(static_cast<int>(frame));
        effect->LastFrame();
        if (const auto* transform = dynamic_cast<const FX_ColorTransform*>(effect->GetEffect())) {
            for (const double frame : fuzz_support::kPegFrames) {
                float first[8], second[8];
                transform->GetColorTransform(first, first + 4, static_cast<int>(frame));
                transform->GetColorTransform(second, second + 4, static_cast<int>(frame));
                Check(std::memcmp(first, second, sizeof first) == 0);
            }
        }
    }
}

constexpr std::size_t kMaxObjects = 16;

std::vector<std::unique_ptr<CPersistentObjBase>> ReadAll(DB_Stream& stream, bool selfContained, int32_t version)
{
    return fuzz_support::ReadAll(stream, selfContained, version, kMaxObjects);
}

using fuzz_support::WriteAll;

// The pegs among the objects whose shared data is there.
std::vector<AS_PegLevelBase*> Pegs(const std::vector<std::unique_ptr<CPersistentObjBase>>& objects)
{
    std::vector<AS_PegLevelBase*> pegs;
    for (const auto& object : objects) {
        if (auto* peg = dynamic_cast<AS_PegLevelBase*>(object.get()); peg && peg->GetCommonPegLevel())
            pegs.push_back(peg);
    }
    return pegs;
}

// An edit of a peg picked by `edit`: a static value, a key on a curve, or a
// key of the motion path.
void Edit(AS_PegLevelBase& peg, uint8_t edit)
{
    const double amount = (edit >> 3) - 8.0;
    switch (edit % 5) {
    case 0:
        peg.SetPegStaticRotation(amount * 7.5);
        break;
    case 1:
        peg.SetPegStaticScaleEW(amount / 4.0);
        break;
    case 2:
        if (CFunctionBase* rotation = peg.GetPegRotationAngle())
            rotation->AddPoint(edit & 8, false, 2.0 + (edit >> 4), amount * 10.0, false);
        break;
    case 3:
        if (CFunctionBase* scale = peg.GetPegScaleNS())
            scale->AddPoint(true, edit & 8, 1.0 + (edit >> 4), amount / 8.0, false);
        break;
    default:
        if (C3DFunction* path = peg.GetPegMotionPath()) {
            int16_t number = 0;
            path->AddPoint(
                false, C3DPoint(static_cast<float>(amount), 1.0f, 0.0f), 3.0 + (edit >> 4), number, false, false, 0.0);
        }
        break;
    }
}

// Two copies read back from `records`: one read over and over, in both
// orders, the other read once backwards, must agree; then again after the
// same edit of both.
void CompareCopies(const std::vector<uint8_t>& records, bool selfContained, uint8_t edit)
{
    std::vector<std::unique_ptr<CPersistentObjBase>> copies[2];
    for (auto& copy : copies) {
        DB_BufferFile file;
        file.SetBuffer(const_cast<uint8_t*>(records.data()), static_cast<uint32_t>(records.size()), false);
        copy = ReadAll(file, selfContained, CPersistentStore::kCurrentVersion);
    }
    const std::vector<AS_PegLevelBase*> pegs[2] = {Pegs(copies[0]), Pegs(copies[1])};
    Check(pegs[0].size() == pegs[1].size());
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < pegs[0].size(); ++i) {
            Evaluate(*pegs[0][i]);
            Check(Readings(*pegs[0][i], false) == Readings(*pegs[1][i], true));
        }
        if (round == 0) {
            for (const auto& list : pegs)
                for (AS_PegLevelBase* peg : list)
                    Edit(*peg, edit);
        }
    }
}

void Framed(DB_BufferFile& file, bool selfContained, int32_t version, uint8_t edit)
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
    CompareCopies(first, selfContained, edit);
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
        Framed(file, selfContained, version, data[size - 1]);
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
