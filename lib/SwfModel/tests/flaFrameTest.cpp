/*
 * Checks how frames of placed characters become tags and how tags become frames again. For
 * writing, a frame is compared with the one before it and only the differences are dumped; the
 * tests sum up the resulting tag codes in a string and compare that with an expected one. For
 * reading, hand-built files run through flaMovie, which replays the display list and gives each
 * frame its own placements by depth. The last tests nest sprites in sprites, even in themselves,
 * and check that both walking and writing them stay bounded.
 */
#include "flaFrame.h"
#include "flaCharacterInfoIterator.h"
#include "flaDump.h"
#include "flaMovie.h"
#include "flaRead.h"
#include "flaSprite.h"

#include "SwfTestBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A character that defines itself as a two-byte tag 2 and records the
// transformation it is given.
class flaFrameTestShape : public flaCharacterBase
{
public:
    using flaCharacterBase::flaCharacterBase;
    // The count lets a test tell the two import paths apart: geometry that was transformed once,
    // or geometry left alone because the placements were changed instead.
    void SetTransformation(const flaMatrix& m) override
    {
        transformed = m;
        ++transformations;
    }
    void DumpCharacterInFile(flaDump& dump) const override
    {
        // A short tag header holds the code above six bits of length: 2 << 6 | 2 is 0x0082, and
        // the two body bytes are the id.
        dump.DataU16(2 << 6 | 2);
        dump.DataU16(uint16_t(GetId()));
    }
    flaMatrix transformed;
    int transformations = 0;
};

struct flaFrameTestTag
{
    int code;
    std::vector<uint8_t> body;
};

// Splits a buffer into tags, starting at a byte offset that must fall on a tag header; callers
// pass one to skip a file header or earlier definitions. A tag that contains other tags stays a
// single entry, because the reader jumps straight to its end.
std::vector<flaFrameTestTag> flaFrameTestTags(const std::vector<char>& bytes, std::size_t from = 0)
{
    flaRead reader(int(bytes.size()), bytes.data());
    reader.SetPosition(uint32_t(from));
    std::vector<flaFrameTestTag> tags;
    while (reader.GetPosition() < reader.GetDataLength()) {
        flaFrameTestTag tag;
        tag.code = reader.GetTag();
        // GetTag leaves the position at the start of the body, so the copy has to come before the
        // jump to the tag's end.
        tag.body.assign(reader.GetData() + reader.GetPosition(), reader.GetData() + reader.GetTagEnd());
        reader.SetPosition(reader.GetTagEnd());
        tags.push_back(std::move(tag));
    }
    return tags;
}

// The tags as "code" or "code/first body byte" for PlaceObject2.
std::string flaFrameTestSummary(const std::vector<flaFrameTestTag>& tags)
{
    std::string s;
    for (const auto& t : tags) {
        if (!s.empty())
            s += ' ';
        s += std::to_string(t.code);
        // The first byte of this tag holds the flags that say which fields follow: 01 move, 02
        // character, 04 matrix, 08 colour transform, 20 name, 40 clip depth. So "26/05" moves what
        // is at the depth, and "26/06" places a character with a matrix.
        if (t.code == 26 && !t.body.empty()) {
            char flags[8];
            std::snprintf(flags, sizeof flags, "/%02X", t.body[0]);
            s += flags;
        }
    }
    return s;
}

flaMatrix flaFrameTestShift(float x)
{
    return flaMatrix(1, 0, 0, 1, x, 0);
}

} // namespace

TEST(flaFrame, WritesOnlyWhatChangedSinceThePreviousFrame)
{
    flaFrameTestShape shape1(1), shape2(2);
    flaSprite sprite(3, nullptr);
    // Four frames make index 3 valid for the case that jumps from frame 0 to frame 3.
    sprite.CreateFrames(4);
    const flaColorXForm red(256, 256, 256, 256, 40, 0, 0, 0);

    struct Case
    {
        const char* name;
        std::vector<flaCharacterInfo> before; // empty with first = true: no previous frame
        // Tells a missing previous frame, passed as null, from a previous frame that exists but is
        // empty.
        bool first;
        std::vector<flaCharacterInfo> now;
        std::string tags;
    };
    // The default sprite frame of -1 is used for the shapes; the sprite cases pass a real frame
    // index.
    auto at = [](flaCharacter* c, int depth, float x = 0, int spriteFrame = -1) {
        return flaCharacterInfo(c, depth, flaFrameTestShift(x), spriteFrame);
    };
    auto coloured = [&](flaCharacterInfo p, const flaColorXForm& t) {
        p.SetColorTransform(t);
        return p;
    };
    auto clipped = [](flaCharacterInfo p) {
        p.SetClipDepth(5);
        return p;
    };
    // A new matrix alone is written as a move, and a move repeats any colour terms (0D is 01 + 04
    // + 08). A changed colour, character or clip depth takes a removal (28) and a fresh placement.
    // Depths that are gone are removed after the new placements. A sprite that advances by one
    // frame needs no tag, since it plays on by itself; a jump needs only actions (12), without
    // placing it again.
    const Case cases[] = {
        {"first frame", {}, true, {at(&shape1, 1)}, "26/06 1"},
        {"unchanged", {at(&shape1, 1)}, false, {at(&shape1, 1)}, "1"},
        {"moved", {at(&shape1, 1)}, false, {at(&shape1, 1, 0.25f)}, "26/05 1"},
        {"moved with colour terms", {coloured(at(&shape1, 1), red)}, false, {coloured(at(&shape1, 1, 0.5f), red)},
            "26/0D 1"},
        {"recoloured", {at(&shape1, 1)}, false, {coloured(at(&shape1, 1), red)}, "28 26/0E 1"},
        {"other character", {at(&shape1, 1)}, false, {at(&shape2, 1)}, "28 26/06 1"},
        {"clip depth", {at(&shape1, 1)}, false, {clipped(at(&shape1, 1))}, "28 26/46 1"},
        {"removed after the placements", {at(&shape1, 1), at(&shape2, 2)}, false, {at(&shape2, 3)}, "26/06 28 28 1"},
        {"sprite first placed", {}, false, {at(&sprite, 2, 0, 0)}, "26/26 12 1"},
        {"sprite advancing by one", {at(&sprite, 2, 0, 0)}, false, {at(&sprite, 2, 0, 1)}, "1"},
        {"sprite jumping", {at(&sprite, 2, 0, 0)}, false, {at(&sprite, 2, 0, 3)}, "12 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flaFrame previous(640, 1.0), frame(640, 1.0);
        for (const auto& p : c.before)
            previous.PlaceNewCharacterInFrame(p);
        for (const auto& p : c.now)
            frame.PlaceNewCharacterInFrame(p);
        flaDump dump(640, nullptr);
        // Characters are defined before; only the frame's own tags count here.
        for (flaCharacter* ch : std::initializer_list<flaCharacter*> {&shape1, &shape2, &sprite})
            ch->DumpInFile(dump);
        const std::size_t start = dump.GetData().size();
        // With false as the last argument no background colour tag appears; the next test passes
        // true and gets tag 9.
        frame.DumpFrameInFile(dump, c.first ? nullptr : &previous, false);
        EXPECT_EQ(flaFrameTestSummary(flaFrameTestTags(dump.GetData(), start)), c.tags);
    }
}

TEST(flaFrame, SpritePlacementNamesTheInstanceAndItsActions)
{
    flaSprite sprite(7, nullptr);
    sprite.CreateFrames(3);
    flaFrame frame(640, 1.0);
    // The sprite frame is a zero-based index, so 2 is the last of the three frames.
    frame.PlaceNewCharacterInFrame(flaCharacterInfo(&sprite, 12, flaMatrix(), 2));
    flaDump dump(640, nullptr);
    sprite.DumpInFile(dump);
    const std::size_t start = dump.GetData().size();
    frame.DumpFrameInFile(dump, nullptr, true);
    // The placement has to come before the actions, which reach the sprite through the instance
    // name the placement gives it. That name is the depth in decimal, here "12".
    const auto tags = flaFrameTestTags(dump.GetData(), start);
    ASSERT_EQ(flaFrameTestSummary(tags), "26/26 9 12 1");
    // Flags, depth 12, id 7, the identity matrix, then the name "12".
    EXPECT_EQ(tags[0].body, (std::vector<uint8_t> {0x26, 12, 0, 7, 0, 0x04, 0x00, '1', '2', 0}));
    // SetTarget "12", GotoFrame 2, Play, end of actions.
    EXPECT_EQ(tags[2].body, (std::vector<uint8_t> {0x8B, 3, 0, '1', '2', 0, 0x81, 2, 0, 2, 0, 0x06, 0x00}));
}

TEST(flaFrame, SoundStartRecords)
{
    flaSoundInfo start;
    start.SetSoundId(4);
    // One point more than the eight that are written, so the ninth must be dropped.
    std::vector<flaSoundInfo::EnvelopePoint> points(9);
    for (unsigned i = 0; i < points.size(); ++i)
        points[i] = {i * 1000, uint16_t(i), uint16_t(100 + i)};
    start.SetEnvelope(points.data(), points.data() + points.size());
    start.SetLoopCount(3);
    start.SetInPoint(10);
    flaDump dump(640, nullptr);
    start.DumpSoundStartInFile(dump);
    const auto tags = flaFrameTestTags(dump.GetData());
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].code, 15);
    // The code and the length mark 63 give 15 << 6 | 63 = 0x03FF. The real length, 74, does not
    // fit in six bits and follows separately.
    EXPECT_EQ(uint8_t(dump.GetData()[0]), 0xFF); // 0x03FF: the long form
    EXPECT_EQ(uint8_t(dump.GetData()[1]), 0x03);
    // Id and flags take 3 bytes, the in point 4, the loop count 2, the envelope count 1, and eight
    // points of 8 bytes the remaining 64.
    EXPECT_EQ(tags[0].body.size(), 3u + 4 + 2 + 1 + 64);

    flaRead reader(int(dump.GetData().size()), dump.GetData().data());
    reader.GetTag();
    flaSoundInfo back;
    back.Read(reader);
    EXPECT_EQ(back.GetSoundId(), 4);
    EXPECT_EQ(back.GetEnvelopePointCount(), 8u);
    // Point 7 is the last one kept: position 7 * 1000, right level 100 + 7.
    EXPECT_EQ(back.GetEnvelopePoint(7).position, 7000u);
    EXPECT_EQ(back.GetEnvelopePoint(7).rightLevel, 107);
    EXPECT_EQ(back.GetLoopCount(), 3u);
    EXPECT_TRUE(back.HasInPoint());
    EXPECT_FALSE(back.HasOutPoint());
    // Reading must use up the body exactly; a field skipped or read twice would leave the position
    // off the tag's end.
    EXPECT_EQ(reader.GetPosition(), reader.GetTagEnd());

    flaSoundInfo plain;
    plain.SetSoundId(1);
    flaDump shortForm(640, nullptr);
    plain.DumpSoundStartInFile(shortForm);
    // Without optional fields the body is just the id and a zero flags byte, so the short header
    // is enough: 15 << 6 | 3 = 0x03C3.
    EXPECT_EQ(shortForm.GetData(), (std::vector<char> {char(0xC3), 0x03, 1, 0, 0}));
}

namespace {

// A movie with shape 1 read from placement tags, the shape added before
// reading as the import's characters would be.
struct flaFrameTestMovie
{
    // The movie is given the shape here, while the plain pointer stays behind so that tests can
    // look at the shape after the import.
    flaFrameTestMovie()
    {
        shape = new flaFrameTestShape(1);
        movie.AddNewCharacter(shape);
    }
    bool Read(const std::vector<uint8_t>& bytes)
    {
        return movie.ReadMovieFromBuffer(bytes.data(), int(bytes.size()), nullptr);
    }
    flaMovie movie;
    flaFrameTestShape* shape;
};

// Builds the body of a placement tag in field order: flags, depth, id, matrix. The matrix follows
// from flag 0x04, but the id does not follow from flag 0x02, so callers must pass an id exactly
// when that flag is set. Flags 0x06, depth 5 and id 1 give 06 05 00 01 00 04 00.
std::vector<uint8_t> flaFrameTestPlace2(uint8_t flags, int depth, int id = -1)
{
    SwfTestBytes b;
    b.u8(flags).u16(uint16_t(depth));
    if (id >= 0)
        b.u16(uint16_t(id));
    if (flags & 0x04)
        b.bytes({0x04, 0x00}); // identity matrix
    return b.raw();
}

} // namespace

TEST(flaFrame, DisplayListReplayKeepsTheFirstPlacementOfADepth)
{
    flaFrameTestMovie m;
    // Tags 26 and 28 name the depth first, while the older tags 4 and 5 put the character id
    // before it, so {1, 0, 7, 0} is shape 1 at depth 7.
    const auto bytes = SwfTestBytes()
                           .header(12, 3)
                           .tag(26, flaFrameTestPlace2(0x03, 4, 1)) // move, nothing at depth 4: ignored
                           .tag(26, flaFrameTestPlace2(0x06, 5, 1))
                           .tag(26, flaFrameTestPlace2(0x06, 5, 1)) // a second placement at depth 5
                           .tag(26, flaFrameTestPlace2(0x06, 6, 9)) // unknown character: dropped
                           .tag(4, {1, 0, 7, 0, 0x04, 0x00}) // PlaceObject of shape 1 at depth 7
                           .tag(1)
                           .tag(28, {5, 0}) // removes the first at depth 5
                           .tag(5, {1, 0, 7, 0})
                           .tag(1)
                           .tag(28, {5, 0})
                           .tag(1)
                           .tag(0)
                           .movie();
    ASSERT_TRUE(m.Read(bytes));
    ASSERT_EQ(m.movie.GetFrameCount(), 3);
    std::vector<std::vector<int>> depths;
    for (int f = 0; f < 3; ++f) {
        std::vector<int> d;
        // The range runs over entries keyed by depth, so the list shows each frame's depths in the
        // order the frame holds them.
        auto range = m.movie.GetFrame(f)->CharacterBeginIter();
        for (auto it = range.first; it != range.second; ++it)
            d.push_back(it->first);
        depths.push_back(d);
    }
    // Both placements at depth 5 are remembered, but frame 0 lists the depth once. The first
    // removal takes away the earlier one and the later one shows in frame 1; the second removal
    // empties frame 2.
    EXPECT_EQ(depths, (std::vector<std::vector<int>> {{5, 7}, {5}, {}}));
    // The remaining placement was made during frame 0, so by frame 1 it has been counted once.
    EXPECT_EQ(m.movie.GetFrame(1)->GetCharacterByDepth(5)->GetFramesShown(), 1);
}

TEST(flaFrame, StartSoundsGoToTheCurrentFrame)
{
    flaMovie movie;
    // Tag 14 defines sound 3. Without it the starts of sound 3 would be dropped just as the one
    // for the undefined sound 8 is.
    const auto bytes = SwfTestBytes()
                           .header(12, 1)
                           .tag(14, {3, 0, 0x10, 0, 0, 0, 0})
                           .tag(15, {3, 0, 0x00})
                           .tag(15, {3, 0, 0x20}) // sync-stop: not placed
                           .tag(15, {8, 0, 0x00}) // unknown sound: not placed
                           .tag(1)
                           .tag(1)
                           .tag(15, {3, 0, 0x00}) // beyond the header's one frame
                           .tag(0)
                           .movie();
    ASSERT_TRUE(movie.ReadMovieFromBuffer(bytes.data(), int(bytes.size()), nullptr));
    // Two show-frame tags close frames 0 and 1, and the sound after them belongs to a third. The
    // header's count of one is therefore no upper limit.
    ASSERT_EQ(movie.GetFrameCount(), 3);
    EXPECT_EQ(movie.GetFrame(0)->GetSoundCount(), 1u);
    EXPECT_EQ(movie.GetFrame(1)->GetSoundCount(), 0u);
    EXPECT_EQ(movie.GetFrame(2)->GetSoundCount(), 1u);
}

TEST(flaFrame, PlacementsRoundTripThroughAFile)
{
    flaMovie out;
    out.SetFrameSize(640, 480);
    auto* shape = new flaFrameTestShape(out.GetNewCharacterId());
    out.AddNewCharacter(shape);
    out.CreateFrames(3);
    // Offsets are in stage widths. Frames 0 and 1 are equal, so frame 1 should add nothing but its
    // end-of-frame tag; frame 2 moves and also halves the alpha.
    const flaMatrix moves[] = {flaFrameTestShift(0.25f), flaFrameTestShift(0.25f), flaFrameTestShift(0.5f)};
    for (int f = 0; f < 3; ++f) {
        flaCharacterInfo p(shape, 1, moves[f], -1);
        if (f == 2)
            p.SetColorTransform(flaColorXForm(256, 256, 256, 128, 0, 0, 0, 0));
        out.GetFrame(f)->PlaceNewCharacterInFrame(p);
        out.GetFrame(f)->SetBackGroundColor(0, 0, 0, 255);
    }
    flaDump dump(640, nullptr);
    ASSERT_TRUE(out.DumpMovieToBuffer(dump));
    // Defined once, at its first use.
    const auto tags = flaFrameTestTags(dump.GetData(), 21);
    // The offset of 21 skips the file header: 8 bytes, 9 for the stage rectangle (5 + 4 * 15 = 65
    // bits), 2 for the rate and 2 for the frame count. The background is written once, as it does
    // not change. Frame 2 is a removal and a new placement, not a move, because its colour
    // changed.
    EXPECT_EQ(flaFrameTestSummary(tags), "2 26/06 9 1 1 28 26/0E 1 0");

    // The shape in this movie has id 1, so the placements reach it only if the file uses that id
    // too.
    flaFrameTestMovie in;
    const std::vector<uint8_t> bytes(dump.GetData().begin(), dump.GetData().end());
    ASSERT_TRUE(in.Read(bytes));
    ASSERT_EQ(in.movie.GetFrameCount(), 3);
    // Two placement matrices differ: the placements are centred, the
    // geometry untouched.
    EXPECT_EQ(in.shape->transformations, 0);
    for (int f = 0; f < 3; ++f) {
        const flaMatrix* m = in.movie.GetFrame(f)->GetMatrixByDepth(1);
        ASSERT_NE(m, nullptr);
        // Centring subtracts half the stage, with both axes measured in stage widths: 0.25 becomes
        // -0.25 in x, and y becomes -0.5 * 480 / 640 = -0.375.
        EXPECT_FLOAT_EQ(m->tx, moves[f].tx - 0.5f);
        EXPECT_FLOAT_EQ(m->ty, -0.5f * 480 / 640);
    }
    // Index 3 is alpha, and 256 stands for a factor of one, so 128 is half.
    EXPECT_EQ(in.movie.GetFrame(2)->GetColorXFormByDepth(1)->Multiply(3), 128);
}

TEST(flaFrame, StaticPlacementsAreBakedIntoTheGeometry)
{
    flaFrameTestMovie in;
    // One placement with one matrix lasts through both frames, so the shift to the centre can be
    // applied to the shape itself, and just once.
    const auto bytes
        = SwfTestBytes().header(12, 2).tag(26, {0x06, 1, 0, 1, 0, 0x04, 0x00}).tag(1).tag(1).tag(0).movie();
    ASSERT_TRUE(in.Read(bytes));
    ASSERT_EQ(in.shape->transformations, 1);
    // Stage 550 x 400: the centre moves to the origin.
    EXPECT_FLOAT_EQ(in.shape->transformed.tx, -0.5f);
    EXPECT_FLOAT_EQ(in.shape->transformed.ty, -0.5f * 400 / 550);
    // The placements must end up as the identity, or the shift already in the geometry would count
    // twice.
    for (int f = 0; f < 2; ++f)
        EXPECT_EQ(*in.movie.GetFrame(f)->GetMatrixByDepth(1), flaMatrix());
}

TEST(flaFrame, IteratorDescendsIntoSpritesBoundedly)
{
    flaMovie movie;
    auto* shape = new flaFrameTestShape(1);
    movie.AddNewCharacter(shape);
    auto* sprite = new flaSprite(2, &movie);
    movie.AddNewCharacter(sprite);
    // Frame 0 stays empty, so a visit below the top level can only come from frame 1.
    sprite->CreateFrames(2);
    // Sprite frame 1 shows the shape scaled by 2, tinted, and the sprite itself.
    flaCharacterInfo inner(shape, 1, flaMatrix(2, 0, 0, 2, 0, 0), -1);
    inner.SetColorTransform(flaColorXForm(256, 256, 256, 256, 10, 0, 0, 0));
    sprite->GetFrame(1)->PlaceNewCharacterInFrame(inner);
    sprite->GetFrame(1)->PlaceNewCharacterInFrame(flaCharacterInfo(sprite, 2));
    flaSoundInfo beep;
    beep.SetSoundId(5);
    sprite->GetFrame(1)->PlaceSoundInFrame(beep);

    flaFrame frame(640, 1.0);
    frame.PlaceNewCharacterInFrame(flaCharacterInfo(shape, 1, flaFrameTestShift(0.1f), -1));
    flaCharacterInfo outer(sprite, 3, flaFrameTestShift(0.5f), -1);
    outer.CountShownFrame(); // shows sprite frame 1
    outer.SetColorTransform(flaColorXForm(128, 256, 256, 256, 0, 0, 0, 0));
    frame.PlaceNewCharacterInFrame(outer);
    // No frame has been counted as shown for this placement, so it stands at sprite frame 0 and
    // adds neither a visit nor a sound.
    frame.PlaceNewCharacterInFrame(flaCharacterInfo(sprite, 4)); // frame 0: empty
    frame.PlaceSoundInFrame(beep);

    std::vector<std::pair<int, int>> visited;
    std::vector<flaMatrix> matrices;
    std::vector<int> reds;
    // The walk stops at shapes; a sprite is entered and not reported itself. Each step yields the
    // matrix and colour of the whole path down to the shape.
    for (flaCharacterInfoIterator it(frame.CharacterBeginIter()); !it.End(); it.Next()) {
        visited.emplace_back(it.Current().GetDepth(), it.GetNestingDepth());
        flaCharacterInfoIterator::Holder<flaMatrix> m;
        it.GetMatrix(m);
        matrices.push_back(m.Get());
        flaCharacterInfoIterator::Holder<flaColorXForm> t;
        it.GetColorTransform(t);
        reds.push_back(t.Get().HasAdd() ? t.Get().Add(0) : 0);
        if (it.GetNestingDepth() == 1) {
            EXPECT_EQ(t.Get().Multiply(0), 128);
        }
    }
    // Pairs of depth and nesting level: the shape in the frame, then the shape inside the sprite
    // at depth 3. The sprite's placement of itself adds nothing.
    EXPECT_EQ(visited, (std::vector<std::pair<int, int>> {{1, 0}, {1, 1}}));
    ASSERT_EQ(matrices.size(), 2u);
    // The inner matrix applies first, so the scale of 2 does not touch the outer shift of 0.5.
    EXPECT_EQ(matrices[1], flaMatrix(2, 0, 0, 2, 0.5f, 0));
    EXPECT_EQ(reds, (std::vector<int> {0, 5})); // 10 scaled by the outer 128/256

    std::vector<const flaSoundInfo*> sounds;
    frame.GetAllSoundEvent(sounds);
    EXPECT_EQ(sounds.size(), 2u); // the frame's, then the sprite's once
}

TEST(flaFrame, SpritesPlacingSpritesAreWalkedInBoundedTime)
{
    // Ten sprites, each showing the next one 50 times: 50^10 paths.
    flaMovie movie;
    std::vector<flaSprite*> sprites;
    for (int i = 0; i < 10; ++i) {
        sprites.push_back(new flaSprite(i + 1, &movie));
        movie.AddNewCharacter(sprites.back());
        sprites.back()->CreateFrames(1);
    }
    auto* shape = new flaFrameTestShape(99);
    movie.AddNewCharacter(shape);
    // Each sprite holds 50 copies of the next, and the last one holds 50 copies of the shape. The
    // cast gives both branches of the conditional a common pointer type.
    for (int i = 0; i < 10; ++i)
        for (int d = 1; d <= 50; ++d)
            sprites[std::size_t(i)]->GetFrame(0)->PlaceNewCharacterInFrame(
                flaCharacterInfo(i + 1 < 10 ? static_cast<flaCharacter*>(sprites[std::size_t(i + 1)]) : shape, d));
    flaFrame frame(640, 1.0);
    frame.PlaceNewCharacterInFrame(flaCharacterInfo(sprites[0], 1));
    int visits = 0;
    for (flaCharacterInfoIterator it(frame.CharacterBeginIter()); !it.End(); it.Next())
        ++visits;
    EXPECT_GT(visits, 0);
    // The walk gives up after a fixed number of steps, so a caller cannot rely on it to reach
    // every shape in content like this.
    EXPECT_LE(visits, flaCharacterInfoIterator::kMaxSteps);

    flaCharacterMatrices map;
    frame.AssociateCharacterMatrices(map, 0);
    // Ten sprites and the shape. Here each sprite's content is entered once, however many
    // placements lead to it.
    EXPECT_EQ(map.size(), 11u);
    EXPECT_EQ(map[shape].size(), 50u); // each sprite's content once
}

TEST(flaFrame, SpritesPlacingThemselvesAreDefinedOnce)
{
    // A sprite placing itself, and a chain of 3000 sprites each placing the
    // next: writing ends, each written sprite defined once.
    flaMovie movie;
    auto* self = new flaSprite(movie.GetNewCharacterId(), &movie);
    movie.AddNewCharacter(self);
    self->CreateFrames(1);
    self->GetFrame(0)->PlaceNewCharacterInFrame(flaCharacterInfo(self, 1));
    std::vector<flaSprite*> chain;
    for (int i = 0; i < 3000; ++i) {
        chain.push_back(new flaSprite(movie.GetNewCharacterId(), &movie));
        movie.AddNewCharacter(chain.back());
        chain.back()->CreateFrames(1);
        // Links the previous sprite to the new one. The last sprite in the chain places nothing.
        if (i > 0)
            chain[std::size_t(i - 1)]->GetFrame(0)->PlaceNewCharacterInFrame(flaCharacterInfo(chain.back(), 1));
    }
    movie.CreateFrames(1);
    movie.GetFrame(0)->PlaceNewCharacterInFrame(flaCharacterInfo(self, 1));
    movie.GetFrame(0)->PlaceNewCharacterInFrame(flaCharacterInfo(chain.front(), 2));
    flaDump dump(550, nullptr);
    ASSERT_TRUE(movie.DumpMovieToBuffer(dump));
    int sprites = 0;
    // Only outer tags are counted: whatever a sprite definition (39) contains is part of its body.
    for (const auto& tag : flaFrameTestTags(dump.GetData(), 21))
        sprites += tag.code == 39;
    // The 1 is the sprite that places itself. The chain is followed down to the depth limit and
    // then cut, so the lower bound catches a chain dropped too early and the upper one a chain
    // followed too far.
    EXPECT_GE(sprites, 1 + flaFrame::kMaxSpriteDepth);
    EXPECT_LE(sprites, 1 + flaFrame::kMaxSpriteDepth + 2);
}
