/*
 * Checks what travels when the properties of one level are dragged onto another. A source level
 * writes itself into a DD_DragDataStore, DD_CellItrDragUtil::ExtractProperty() reads the header
 * back, and DropProperties() of a target level reads the rest. The order matters, because both
 * readers work on one store and the second goes on where the first stopped. Kinds() supplies the
 * source and target pairs for the round trip and for the truncated stores, and Describe() turns a
 * level into one line, so results are compared as text. Stores of older versions are made by
 * setting the file version or by writing the fields by hand.
 */
#include "AS_CommonEffect.h"
#include "AS_CommonLevel.h"
#include "AS_EffectLevel.h"
#include "AS_MediaLinkLevelObj.h"
#include "AS_ParamGroupLevel.h"
#include "AS_SoundLevel.h"
#include "AS_TestLevels.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DD_CellItrDragUtil.h"
#include "DD_DragDataStore.h"
#include "FX_ClipEffect.h"
#include "FX_ColorTransform.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using LevelPtr = std::unique_ptr<AS_DopeSheetLevelObj>;

// What drag properties may change in a level, with its name, as one line.
std::string Describe(AS_DopeSheetLevelObj& level)
{
    std::string text = level.GetLevelName().utf8() + " '" + level.GetAnnotation().utf8() + "' lock "
        + std::to_string(level.IsScenePlanningLocked());
    // Each cast adds its fields just for a level of that type, so one function serves the whole
    // table; a plain level stops after the lock, as in "Paint 'a' lock 1".
    if (auto* effect = dynamic_cast<AS_EffectLevel*>(&level)) {
        // A level that holds no effect prints type -1 instead of dereferencing null.
        text += " start " + std::to_string(effect->GetStartFrame()) + " last " + std::to_string(effect->LastFrame())
            + " duration " + std::to_string(effect->GetCommonEffect()->GetEffectDuration()) + " type "
            + std::to_string(effect->GetEffect() ? effect->GetEffect()->GetEffectType() : -1);
    }
    if (auto* sound = dynamic_cast<AS_SoundLevel*>(&level))
        text += " streamed " + std::to_string(sound->IsStreamed());
    if (auto* media = dynamic_cast<AS_MediaLinkLevelObj*>(&level))
        text += " offset " + std::to_string(int(media->GetOffsetEW()));
    return text;
}

// A dragged level and the level that takes its properties.
struct Kind
{
    const char* name;
    // Builds a fresh level at each call, so a test can drop onto an untouched target as often as
    // it needs.
    std::function<LevelPtr()> source;
    std::function<LevelPtr()> target;
    // Handed on as the second argument of DropProperties(). With false the target is expected to
    // stay as it was built.
    bool apply;
    // Describe() of the target after the drop at file version 58.
    std::string dropped;
};

// Every level is annotated "a" and scene-planning locked; targets are
// annotated "b" and unlocked.
template <class Level> LevelPtr Annotated(Level* level, const char* annotation, bool locked)
{
    level->SetAnnotation(UT_String(annotation));
    level->SetScenePlanningLock(locked);
    // The returned pointer owns the level through its base class, so the raw pointers made in
    // Kinds() need no delete.
    return LevelPtr(level);
}

std::vector<Kind> Kinds()
{
    return {
        {"level base",
            [] { return Annotated(new AS_TestLevel(new AS_CommonLevel(UT_String("Ink"), 2010), 2010), "a", true); },
            [] { return Annotated(new AS_TestLevel(new AS_CommonLevel(UT_String("Paint"), 2011), 2011), "b", false); },
            true, "Paint 'a' lock 1"},
        {"effect",
            [] {
                AS_EffectLevel* level = AS_EffectLevel::BuildLevel(UT_String("Fade"), 2004, new FX_ColorTransform);
                // The duration of 30 differs from the range of 35 set below, so the expected text
                // would show it if the two were mixed up.
                level->SetFunctionDuration(30);
                level->SetStartFrame(12);
                level->SetRange(35);
                return Annotated(level, "a", true);
            },
            [] {
                // Of the printed fields, the name and the annotation stay the target's own ("Mask"
                // and 'b'), while the lock and the animation are expected to become the source's.
                return Annotated(AS_EffectLevel::BuildLevel(UT_String("Mask"), 2005, new FX_ClipEffect), "b", false);
            },
            // The colour transform comes with its animation: 12 + 35 - 1.
            true, "Mask 'b' lock 1 start 12 last 46 duration 30 type 0"},
        {"parameter group",
            [] { return Annotated(AS_ParamGroupLevel::BuildLevel(UT_String("Params"), 2006), "a", true); },
            [] { return Annotated(AS_ParamGroupLevel::BuildLevel(UT_String("Other"), 2007), "b", false); }, true,
            "Other 'b' lock 1"},
        {"sound",
            [] {
                auto* level = new AS_SoundLevel(2008, new AS_CommonSoundLevel(UT_String("Voice"), 2008));
                level->SetStreamed(true);
                return Annotated(level, "a", true);
            },
            [] {
                return Annotated(
                    new AS_SoundLevel(2009, new AS_CommonSoundLevel(UT_String("Music"), 2009)), "b", false);
            },
            true, "Music 'a' lock 1 streamed 1"},
        {"media link",
            [] {
                AS_MediaLinkLevelObj* level = AS_MediaLinkLevelObj::BuildLevel(UT_String("Link"), 2012);
                level->SetElementOffsetEW(7);
                return Annotated(level, "a", true);
            },
            [] { return Annotated(AS_MediaLinkLevelObj::BuildLevel(UT_String("Other"), 2013), "b", false); }, true,
            "Other 'a' lock 1 offset 7"},
        {"sound, not applied",
            [] {
                // The same pair of levels as in the "sound" row, so the differing result comes
                // from the apply flag alone.
                auto* level = new AS_SoundLevel(2008, new AS_CommonSoundLevel(UT_String("Voice"), 2008));
                level->SetStreamed(true);
                return Annotated(level, "a", true);
            },
            [] {
                return Annotated(
                    new AS_SoundLevel(2009, new AS_CommonSoundLevel(UT_String("Music"), 2009)), "b", false);
            },
            false, "Music 'b' lock 0 streamed 0"},
    };
}

// The bytes the drop side reads itself: level id, name, common level id.
uint32_t HeaderLength(const UT_String& name)
{
    // The second 4 is the length stored in front of the text, and a character takes two bytes:
    // "Ink" gives 4 + 4 + 6 + 4 = 18.
    return 4 + 4 + 2 * static_cast<uint32_t>(name.size()) + 4;
}

} // namespace

TEST(LevelDragProperties, EachKindCarriesItsPropertiesToAnotherLevel)
{
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        LevelPtr source = kind.source();
        std::unique_ptr<DD_DragDataStore> data = source->CreateLevelProperties();
        ASSERT_TRUE(data);
        UT_String name;
        int32_t common = 0;
        // Must come before DropProperties(), which expects the store to stand just behind the
        // header.
        ASSERT_TRUE(DD_CellItrDragUtil::ExtractProperty(data.get(), name, common));
        EXPECT_EQ(name, source->GetLevelName());
        EXPECT_EQ(common, source->GetCommonLevelId());
        LevelPtr target = kind.target();
        target->DropProperties(data.get(), kind.apply);
        EXPECT_EQ(Describe(*target), kind.dropped);
        // A drop that is not applied need not read the store to its end, so leftover bytes count
        // as an error just for an applied one.
        if (kind.apply) {
            EXPECT_EQ(data->GetStore().Remaining(), 0u) << "every property read";
        }
    }
}

// Up to file version 56 the lock does not travel; the target keeps its own.
TEST(LevelDragProperties, TheLockTravelsFromVersion57)
{
    for (const int32_t version : {56, 57}) {
        AS_TestLevel source(new AS_CommonLevel(UT_String("Ink"), 2010), 2010);
        source.SetScenePlanningLock(true);
        DD_DragDataStore data;
        // Set before the source writes, because the version decides whether the lock is written at
        // all.
        data.GetStore().SetFileVersion(version);
        source.CreateDragProperties(&data);
        // 18 bytes of header for "Ink", 4 for the annotation, which is empty here, and one byte
        // for the lock if it is written: 22 at version 56 and 23 at version 57.
        EXPECT_EQ(data.GetStoreSize(), HeaderLength(UT_String("Ink")) + 4 + (version > 56)) << version;
        UT_String name;
        int32_t common = 0;
        ASSERT_TRUE(DD_CellItrDragUtil::ExtractProperty(&data, name, common));
        AS_TestLevel target(new AS_CommonLevel(UT_String("Paint"), 2011), 2011);
        target.DropProperties(&data, true);
        EXPECT_EQ(target.IsScenePlanningLocked(), version > 56) << version;
        EXPECT_EQ(data.GetStore().Remaining(), 0u) << version;
    }
}

// Up to data version 40 a second name stands where the common level id is,
// and the level id stands for it; old sound levels carry a number first and
// no streamed flag.
TEST(LevelDragProperties, OldDataVersionsCarryANameForTheCommonId)
{
    struct Row
    {
        int32_t version;
        bool sound;
        std::string dropped;
    };
    // Versions 40 and 41 lie on either side of the change from a second name to a common id. Of
    // the sound rows, 31 carries the number and no flag, 37 the flag and no number. The lock stays
    // 0 throughout, since these versions are older than 57.
    const Row rows[] = {
        {40, false, "Paint 'note' lock 0"},
        {41, false, "Paint 'note' lock 0"},
        {31, true, "Music 'note' lock 0 streamed 0"},
        {37, true, "Music 'note' lock 0 streamed 1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        DD_DragDataStore data;
        // A reference to the store inside `data`: what is written through `out` is what the two
        // readers get below.
        CPersistentStore& out = data.GetStore();
        out.SetFileVersion(row.version);
        // Texts up to version 40 are a byte count and 8-bit characters.
        const auto text = [&out, &row](const std::string& value) {
            if (row.version > 40) {
                out << UT_String(value.c_str());
                return;
            }
            out << static_cast<uint32_t>(value.size());
            out.StoreBuffer(reinterpret_cast<const unsigned char*>(value.data()), uint32_t(value.size()));
        };
        out << int32_t(2005);
        text("Old");
        if (row.version <= 40)
            text("Old common");
        else
            out << int32_t(2001);
        if (row.sound && row.version <= 31)
            out << 2.5;
        text("note");
        if (row.sound && row.version > 36)
            out << true;

        UT_String name;
        int32_t common = 0;
        ASSERT_TRUE(DD_CellItrDragUtil::ExtractProperty(&data, name, common));
        EXPECT_EQ(name, UT_String("Old"));
        // 2005 is the level id written first, 2001 the common id written from version 41 on.
        EXPECT_EQ(common, row.version <= 40 ? 2005 : 2001);
        LevelPtr target = row.sound
            ? LevelPtr(new AS_SoundLevel(2009, new AS_CommonSoundLevel(UT_String("Music"), 2009)))
            : LevelPtr(new AS_TestLevel(new AS_CommonLevel(UT_String("Paint"), 2011), 2011));
        target->DropProperties(&data, true);
        EXPECT_EQ(Describe(*target), row.dropped);
        EXPECT_EQ(out.Remaining(), 0u);
    }
}

TEST(LevelDragProperties, AShortStoreIsTheStorageErrorAndChangesNothing)
{
    for (const Kind& kind : Kinds()) {
        // A drop that is not applied is not expected to read the properties, so a short store
        // would not have to throw.
        if (!kind.apply)
            continue;
        SCOPED_TRACE(kind.name);
        LevelPtr source = kind.source();
        std::unique_ptr<DD_DragDataStore> whole = source->CreateLevelProperties();
        // Every cut after the part the drop side reads.
        for (uint32_t length = HeaderLength(source->GetLevelName()); length < whole->GetStoreSize(); ++length) {
            // The shortest cut still holds the whole header, so ExtractProperty() succeeds and the
            // failure has to come from DropProperties().
            DD_DragDataStore cut(whole->GetBuffer(), length);
            UT_String name;
            int32_t common = 0;
            ASSERT_TRUE(DD_CellItrDragUtil::ExtractProperty(&cut, name, common)) << length;
            LevelPtr target = kind.target();
            const std::string before = Describe(*target);
            EXPECT_THROW(target->DropProperties(&cut, kind.apply), DB_Exception) << length;
            // This holds if the drop reads all the values before it sets the first one. Setting
            // them while reading would leave, for example, a new annotation behind when the lock
            // byte is missing.
            EXPECT_EQ(Describe(*target), before) << length;
        }
    }
}
