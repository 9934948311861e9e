/*
 * Runs the commands that edit effect levels against a small project and checks the state they
 * leave, the notices they send and their undo and redo. World builds the project and registers a
 * Recorder for its notices, and Snapshot flattens what the commands may change into a State that
 * can be compared and printed. Rows holds a table of cases, and the first test takes each through
 * execute, undo and redo, relying on Execute returning the reverse of what it just did. The
 * remaining tests look at the contents of the reverses, at keys and opacity that must come back
 * exactly, at commands with no suitable level, and at commands run while another scene is current.
 */
#include "AS_DopeSheetUpdateData.h"
#include "AS_EffectLevel.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CFunctionBase.h"
#include "CInterpolation.h"
#include "DC_AddColorTransformPointCommand.h"
#include "DC_DeleteColorTransformPointCommand.h"
#include "DC_GeneralEffectCommand.h"
#include "DC_UpdateColorTransformCommand.h"
#include "FX_ClipEffect.h"
#include "FX_ColorTransform.h"
#include "FX_DropShadow.h"
#include "FX_UpdateDropShadowCommand.h"
#include "SPO_SettingsMgr.h"

#include <array>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The tests use 9999 for a level that doesn't exist, so no level added here may take that id.
constexpr int32_t kTransformId = 2004;
constexpr int32_t kShadowId = 2005;
constexpr int32_t kClipId = 2006;
constexpr int32_t kFirstScene = 1;
constexpr int32_t kSecondScene = 2;

// Records whether the level and scene pointers were set rather than the pointers themselves, so
// notices from different worlds can be compared with the constants further down.
struct Notice
{
    int32_t category;
    int32_t kind;
    bool hasLevel;
    bool hasScene;
    // The defaulted comparison takes in each field, so a field added later is compared without
    // further work.
    bool operator==(const Notice&) const = default;
};

// GoogleTest uses this operator to print a failed comparison. It has to stay in the namespace of
// Notice to be found.
std::ostream& operator<<(std::ostream& out, const Notice& n)
{
    return out << "{category " << n.category << ", kind " << n.kind << ", level " << n.hasLevel << ", scene "
               << n.hasScene << "}";
}

// One object listens to both sources, but they are kept apart: dope sheet notices are stored in
// order, settings notices are only counted.
class Recorder : public AS_DopeSheetObserverInterface, public SPO_SettingsObserverInterface
{
public:
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override
    {
        // The values are matched to the fields of Notice by position, so their order must follow
        // the declaration there.
        m_notices.push_back({data.m_category, data.m_kind, data.m_level != nullptr, data.m_dopeSheet != nullptr});
    }
    void OnUpdateSPSettings(const SPO_SettingsUpdateData&) override { ++m_settingsNotices; }

    std::vector<Notice> m_notices;
    int m_settingsNotices = 0;
};

// What the commands may change: the effect level's timing, the colour
// transform's functions and the drop shadow's fields.
struct State
{
    int start = 0, range = 0, duration = 0;
    // One list of (frame, value) pairs for each of the eight channels, in the order in which the
    // function lists its keys.
    std::array<std::vector<std::pair<double, double>>, 8> keys;
    double axis1X = 0, axis1Y = 0, axis2X = 0, axis2Y = 0, originX = 0, originY = 0;
    float opacity = 0;
    uint32_t color = 0;
    bool shadowOnly = false;
    // Doubles are compared without tolerance, so undo has to bring back the stored values
    // themselves and not something close to them.
    bool operator==(const State&) const = default;
};

// Prints one line per channel, so a failed comparison shows which channel differs and at which
// key.
std::ostream& operator<<(std::ostream& out, const State& s)
{
    out << "start " << s.start << " range " << s.range << " duration " << s.duration << "\n";
    for (size_t c = 0; c < s.keys.size(); ++c) {
        out << "  channel " << c << ":";
        for (const auto& [frame, value] : s.keys[c])
            out << " (" << frame << ", " << value << ")";
        out << "\n";
    }
    return out << "  shadow axes (" << s.axis1X << ", " << s.axis1Y << ") (" << s.axis2X << ", " << s.axis2Y
               << ") origin (" << s.originX << ", " << s.originY << ") opacity " << s.opacity << " colour " << s.color
               << " shadow only " << s.shadowOnly;
}

// A project of two scenes; the first, current one holds a colour-transform
// effect level, a drop-shadow effect level and a clip-mask effect level.
class World
{
public:
    World()
        : m_settings(&m_set)
    {
        // The second scene gets no levels. The test of RestoreContext needs it as a current scene
        // in which the commands find nothing.
        for (int32_t id : {kFirstScene, kSecondScene}) {
            auto* scene = new CDopeSheetObj;
            scene->Initialize(id, UT_String("Scene"), m_set.GetMainPaletteList());
            m_set.AddDopeSheet(scene, -1);
        }
        CDopeSheetObj* scene = m_set.GetDopeSheet(kFirstScene);
        scene->AddLevel(AS_EffectLevel::BuildLevel(UT_String("Colour"), kTransformId, new FX_ColorTransform));
        scene->AddLevel(AS_EffectLevel::BuildLevel(UT_String("Shadow"), kShadowId, new FX_DropShadow));
        scene->AddLevel(AS_EffectLevel::BuildLevel(UT_String("Clip"), kClipId, new FX_ClipEffect));
        // The commands look for their level in the current scene, so the scene with the three
        // effect levels has to be current before any of them runs.
        m_set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        // The observers are added after the levels, so building the project leaves no notices
        // behind for the tests to count.
        m_set.GetDopeSheetNotifProxy().AddObserver(&m_recorder);
        m_settings.AddObserver(&m_recorder);
        // The pointer is static and shared by all worlds: when two are alive, it refers to the one
        // built last.
        CAnimationSetObj::s_pAS = &m_set;
    }
    // The project is a member and goes away with this object, so the static pointer must not keep
    // its address.
    ~World() { CAnimationSetObj::s_pAS = nullptr; }

    // Searches the first scene whichever scene is current. The id must belong to one of its
    // levels, and a level of another type makes the reference cast throw std::bad_cast.
    AS_EffectLevel& Level(int32_t id)
    {
        return dynamic_cast<AS_EffectLevel&>(*m_set.GetDopeSheet(kFirstScene)->GetLevelPtr(id));
    }
    FX_ColorTransform& Transform() { return dynamic_cast<FX_ColorTransform&>(*Level(kTransformId).GetEffect()); }
    FX_DropShadow& Shadow() { return dynamic_cast<FX_DropShadow&>(*Level(kShadowId).GetEffect()); }
    // The channel must lie between 0 and 7; the loops over all channels count on these numbers
    // being the values of the Channel enum.
    CFunctionBase& Function(int channel) { return *Transform().GetFunction(FX_ColorTransform::Channel(channel)); }

    State Snapshot()
    {
        State s;
        AS_EffectLevel& level = Level(kTransformId);
        s.start = level.GetStartFrame();
        // Range and function duration are noted separately because they can differ: one row below
        // ends with a range of 35 and functions of 20 frames.
        s.range = level.Range();
        s.duration = level.GetFunctionDuration();
        for (int c = 0; c < 8; ++c)
            for (const auto& key : Function(c).GetPointList())
                s.keys[c].emplace_back(key->GetFrame(), key->GetValue());
        const FX_DropShadow& shadow = Shadow();
        s.axis1X = shadow.m_axis1X;
        s.axis1Y = shadow.m_axis1Y;
        s.axis2X = shadow.m_axis2X;
        s.axis2Y = shadow.m_axis2Y;
        s.originX = shadow.m_originX;
        s.originY = shadow.m_originY;
        s.opacity = shadow.m_opacity;
        // The colour is compared as one packed number, so a change to any of its four bytes counts
        // as a difference.
        s.color = shadow.m_color.Packed();
        s.shadowOnly = shadow.m_shadowOnly;
        return s;
    }

    // Every channel gets a key at the frame with its own value, away from
    // the straight line between its neighbours.
    void KeyEveryChannel(int frame, double value)
    {
        for (int c = 0; c < 8; ++c) {
            // The point is added first and given its value afterwards by MovePoint, which needs
            // the number of an existing key.
            Function(c).AddPoint(true, false, frame, 0.0, false);
            // Each channel gets a value of its own, so mixed-up channels are noticed: with value
            // 0.5, channel 0 gets 0.5 and channel 3 gets 3.5. The copies are made anew in each
            // round, so nothing done to them can carry over to the next channel.
            double v = value + c;
            double f = 0;
            Function(c).MovePoint(Function(c).GetKeyPointNumber(frame), v, f);
        }
    }

    // Declared before m_settings, whose constructor receives its address, because members are
    // built in the order of their declaration.
    CAnimationSetObj m_set;
    SPO_SettingsMgr m_settings;
    Recorder m_recorder;
};

using Keys = std::vector<std::pair<double, double>>;

// A channel function of 30 frames with keys at 0, 15 and 29.
std::unique_ptr<CFunctionBase> GivenFunction()
{
    // Sets the two end keys, 0.1 at frame 0 and 0.3 at frame 29. The key between them is added
    // next.
    auto function = std::make_unique<CInterpolation>(0.0f, 0, 0.1, 29, 0.3);
    function->AddPoint(true, false, 15, 0.2, true);
    double value = 0.2, frame = 0;
    // A straight line from 0.1 to 0.3 passes through about 0.203 at frame 15, so setting 0.2 makes
    // this a key with a value of its own. The frame argument of 0 leaves the key at frame 15.
    function->MovePoint(function->GetKeyPointNumber(15), value, frame);
    return function;
}

// The coordinates all differ from each other, so a value written to the wrong axis or origin field
// is noticed.
FX_UpdateDropShadowCommand::DropShadowData ShadowData()
{
    FX_UpdateDropShadowCommand::DropShadowData data;
    data.m_originX = 7;
    data.m_originY = 8;
    data.m_axis1X = 2;
    data.m_axis1Y = 3;
    data.m_axis2X = 4;
    data.m_axis2Y = 5;
    // Opacity is handed over as a byte: 128 becomes 128 / 255, about 0.502.
    data.m_alpha = 128;
    data.m_color = 0x11223344u;
    data.m_shadowOnly = true;
    return data;
}

using Make = std::function<std::unique_ptr<UT_Command>(World&)>;
using Check = std::function<void(World&, State&)>;

// One case of the table. An empty arrange leaves the new world as it is, and an empty expect means
// that the command must change nothing.
struct Row
{
    const char* name;
    std::function<void(World&)> arrange;
    Make make;
    // Turns the state from before the command into the expected one after.
    Check expect;
    // The one dope sheet notice expected from each run. Undo and redo must send the same one as
    // the command itself.
    Notice notice;
    // Settings notices expected from each run. It stays 0 for rows that don't name it; the rows
    // that add or delete keys set it to 1.
    int settingsNotices = 0;
};

// Leaves the function list of the data as constructed, so it serves the kinds used with it, timing
// and nothing, but not the kind that brings its own functions.
std::unique_ptr<UT_Command> General(
    World& w, DC_GeneralEffectCommand::enCTDataType kind, double start, int range, int duration)
{
    DC_GeneralEffectCommand::stCTData_t data;
    data.m_startFrame = start;
    data.m_range = range;
    data.m_functionDuration = duration;
    return std::make_unique<DC_GeneralEffectCommand>(&w.m_set, kTransformId, kind, data, kFirstScene);
}

std::unique_ptr<UT_Command> Update(World& w, int channel, int frame, double value)
{
    // This function is freed on return, before the command runs, so the command cannot count on
    // the object still being there.
    std::unique_ptr<CFunctionBase> given = GivenFunction();
    return std::make_unique<DC_UpdateColorTransformCommand>(&w.m_set, kTransformId,
        DC_UpdateColorTransformCommand::enCTDataType(channel),
        DC_UpdateColorTransformCommand::FunctionWithInfo(frame, value, *given), kFirstScene);
}

// Hands over the complete set of values for each kind. A row for a single field therefore also
// shows that the other values are ignored.
std::unique_ptr<UT_Command> Shadow(World& w, FX_UpdateDropShadowCommand::enDSDataType kind)
{
    return std::make_unique<FX_UpdateDropShadowCommand>(&w.m_set, kShadowId, kind, ShadowData(), kFirstScene);
}

const Notice kEffectParameters {
    AS_DopeSheetUpdateData::kEffectCategory, AS_DopeSheetUpdateData::kEffectParametersChanged, false, false};
const Notice kEffectOther {AS_DopeSheetUpdateData::kEffectCategory, AS_DopeSheetUpdateData::kOtherChange, false, false};
const Notice kChannelUpdated {
    AS_DopeSheetUpdateData::kEffectCategory, AS_DopeSheetUpdateData::kColorTransformUpdated, false, false};
// Of the notices defined here, this is the only one that carries a level.
const Notice kKeyChanged {
    AS_DopeSheetUpdateData::kEffectCategory, AS_DopeSheetUpdateData::kColorTransformPointChanged, true, false};
// Shadow changes are announced under the scene planning category, unlike the other notices here,
// which use the effect category.
const Notice kShadowChanged {
    AS_DopeSheetUpdateData::kScenePlanningCategory, AS_DopeSheetUpdateData::kOtherChange, false, false};

std::vector<Row> Rows()
{
    using G = DC_GeneralEffectCommand;
    using S = FX_UpdateDropShadowCommand;
    const Keys flat1 {{0, 1}, {19, 1}};
    return {
        {"timing: 20 frames become 30, every channel follows",
            [](World& w) {
                w.Level(kTransformId).SetStartFrame(4);
                // A key off the straight line gives the change of duration something to preserve,
                // as a flat function would look the same without it.
                w.KeyEveryChannel(8, 0.5);
            },
            [](World& w) { return General(w, G::kTiming, 6.0, 0, 30); },
            [](World& w, State& s) {
                s.start = 6;
                // The command asks for a range of 0 but the level ends with 30, the length of its
                // functions. The next row asks for 35 with functions of 20 frames and keeps 35.
                s.range = 30;
                s.duration = 30;
                for (int c = 0; c < 8; ++c) {
                    EXPECT_EQ(w.Function(c).GetDuration(), 30) << "channel " << c;
                    EXPECT_TRUE(w.Function(c).IsKeyPoint(8)) << "channel " << c << " keeps its key";
                }
                // The expected keys are taken from the result itself, so in this row the checks
                // above stand for them: a duration of 30 and a key still at frame 8. Undo and redo
                // then compare the keys in full.
                s.keys = w.Snapshot().keys;
            },
            kEffectParameters},
        {"timing: a longer range is kept", nullptr, [](World& w) { return General(w, G::kTiming, 0.0, 35, 20); },
            [](World&, State& s) { s.range = 35; }, kEffectParameters},
        {"timing: start frame 12.7 is frame 12", nullptr, [](World& w) { return General(w, G::kTiming, 12.7, 0, 20); },
            [](World&, State& s) { s.start = 12; }, kEffectParameters},
        {"timing: an impossible start frame is held at the last frame a level record carries", nullptr,
            [](World& w) { return General(w, G::kTiming, 1e12, 0, 20); }, [](World&, State& s) { s.start = 1048576; },
            kEffectParameters},
        {"kind 0 changes nothing and still tells the views", nullptr,
            [](World& w) { return General(w, G::kNothing, 40.0, 50, 60); }, nullptr, kEffectOther},
        {"channel update at frame -1 takes the given function whole", nullptr,
            [](World& w) { return Update(w, FX_ColorTransform::kGreenAdd, -1, 0.9); },
            [](World&, State& s) {
                // At frame -1 no key is moved, so the value 0.9 passed to the command appears
                // nowhere in the result.
                s.keys[FX_ColorTransform::kGreenAdd] = Keys {{0, 0.1}, {15, 0.2}, {29, 0.3}};
            },
            kChannelUpdated},
        {"channel update at scene frame 25 moves the key at effect frame 15",
            [](World& w) { w.Level(kTransformId).SetStartFrame(10); },
            [](World& w) { return Update(w, FX_ColorTransform::kRedMul, 25, 0.9); },
            [](World&, State& s) {
                // The frame given is one of the scene: 25 minus the start frame 10 is effect frame
                // 15, where the given function has a key, so that key takes the value 0.9.
                s.keys[FX_ColorTransform::kRedMul] = Keys {{0, 0.1}, {15, 0.9}, {29, 0.3}};
            },
            kChannelUpdated},
        {"channel update without a key at the frame takes the function unchanged",
            [](World& w) { w.Level(kTransformId).SetStartFrame(10); },
            [](World& w) { return Update(w, FX_ColorTransform::kAlphaAdd, 26, 0.9); },
            [](World&, State& s) {
                // Scene frame 26 is effect frame 16, one past the key at 15. There is nothing to
                // move, and 0.9 is dropped.
                s.keys[FX_ColorTransform::kAlphaAdd] = Keys {{0, 0.1}, {15, 0.2}, {29, 0.3}};
            },
            kChannelUpdated},
        {"add key where there is none keys every channel", nullptr,
            [](World& w) {
                return std::make_unique<DC_AddColorTransformPointCommand>(
                    &w.m_set, &w.m_settings, kTransformId, 5, kFirstScene);
            },
            [](World&, State& s) {
                // A new channel has keys at its two ends only, so the added key becomes the second
                // in the list. It takes the value the flat function already has there: 1 for
                // channels 0 to 3 and 0 for channels 4 to 7.
                for (int c = 0; c < 8; ++c)
                    s.keys[c].insert(s.keys[c].begin() + 1, {5.0, c < 4 ? 1.0 : 0.0});
            },
            kKeyChanged, 1},
        {"add key where every channel has one changes nothing but tells everyone", nullptr,
            [](World& w) {
                // The functions are 20 frames long and have a key at each end, so frame 19 already
                // holds a key in every channel.
                return std::make_unique<DC_AddColorTransformPointCommand>(
                    &w.m_set, &w.m_settings, kTransformId, 19, kFirstScene);
            },
            nullptr, kKeyChanged, 1},
        {"delete key takes it from every channel", [](World& w) { w.KeyEveryChannel(8, 0.25); },
            [](World& w) {
                return std::make_unique<DC_DeleteColorTransformPointCommand>(
                    &w.m_set, &w.m_settings, kTransformId, 8, kFirstScene);
            },
            [](World&, State& s) {
                // The keys lie at 0, 8 and 19, so the second in the list is the one at frame 8.
                for (auto& keys : s.keys)
                    keys.erase(keys.begin() + 1);
            },
            kKeyChanged, 1},
        {"shadow opacity from alpha 128", nullptr, [](World& w) { return Shadow(w, S::kOpacity); },
            [](World&, State& s) { s.opacity = 128.0f / 255.0f; }, kShadowChanged},
        {"shadow: every field", nullptr, [](World& w) { return Shadow(w, S::kAll); },
            [](World&, State& s) {
                // The expected numbers repeat those in ShadowData and must be changed together
                // with them.
                s.axis1X = 2;
                s.axis1Y = 3;
                s.axis2X = 4;
                s.axis2Y = 5;
                s.originX = 7;
                s.originY = 8;
                s.opacity = 128.0f / 255.0f;
                s.color = 0x11223344u;
                s.shadowOnly = true;
            },
            kShadowChanged},
        {"shadow: first axis x alone", nullptr, [](World& w) { return Shadow(w, S::kAxis1X); },
            [](World&, State& s) { s.axis1X = 2; }, kShadowChanged},
        {"shadow: first axis y alone", nullptr, [](World& w) { return Shadow(w, S::kAxis1Y); },
            [](World&, State& s) { s.axis1Y = 3; }, kShadowChanged},
        {"shadow: second axis x alone", nullptr, [](World& w) { return Shadow(w, S::kAxis2X); },
            [](World&, State& s) { s.axis2X = 4; }, kShadowChanged},
        {"shadow: second axis y alone", nullptr, [](World& w) { return Shadow(w, S::kAxis2Y); },
            [](World&, State& s) { s.axis2Y = 5; }, kShadowChanged},
        {"shadow: origin x alone", nullptr, [](World& w) { return Shadow(w, S::kOriginX); },
            [](World&, State& s) { s.originX = 7; }, kShadowChanged},
        {"shadow: origin y alone", nullptr, [](World& w) { return Shadow(w, S::kOriginY); },
            [](World&, State& s) { s.originY = 8; }, kShadowChanged},
        {"shadow: colour alone, all four bytes", nullptr, [](World& w) { return Shadow(w, S::kColor); },
            [](World&, State& s) { s.color = 0x11223344u; }, kShadowChanged},
        {"shadow: shadow only alone", nullptr, [](World& w) { return Shadow(w, S::kShadowOnly); },
            [](World&, State& s) { s.shadowOnly = true; }, kShadowChanged},
    };
}

// Runs the command, its reverse (undo) and the reverse's reverse (redo):
// undo must bring back the state from before, redo the state after, and each
// run sends the command's notices.
TEST(EffectCommands, UndoAndRedoRestoreEachStateWithTheirNotices)
{
    // Each row gets a world of its own, so neither state nor recorded notices pass from one row to
    // the next.
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        World w;
        // The observers are already listening here, so an arrangement must not send notices:
        // exactly three are expected at the end.
        if (row.arrange)
            row.arrange(w);
        const State before = w.Snapshot();
        State expected = before;

        std::unique_ptr<UT_Command> command = row.make(w);
        // The caller owns the reverse that Execute returns. It is null when the command found
        // nothing to do, which is why it is asserted before use.
        std::unique_ptr<UT_Command> undo(command->Execute());
        // Must come after Execute, because the first timing row reads the changed functions from
        // the world.
        if (row.expect)
            row.expect(w, expected);
        const State after = w.Snapshot();
        EXPECT_EQ(after, expected);
        ASSERT_TRUE(undo);

        // Running the undo command yields the command that redoes the change, so no separate redo
        // has to be built.
        std::unique_ptr<UT_Command> redo(undo->Execute());
        EXPECT_EQ(w.Snapshot(), before) << "undo";
        ASSERT_TRUE(redo);
        std::unique_ptr<UT_Command> undoAgain(redo->Execute());
        // Compared with the state noted after the first run and not with the expected one, so redo
        // is held to what the command really did.
        EXPECT_EQ(w.Snapshot(), after) << "redo";
        EXPECT_TRUE(undoAgain);

        // Execute, undo and redo make three runs, and the whole list is compared, so an extra or
        // missing notice fails as well.
        EXPECT_EQ(w.m_recorder.m_notices, std::vector<Notice>(3, row.notice));
        EXPECT_EQ(w.m_recorder.m_settingsNotices, 3 * row.settingsNotices);
    }
}

TEST(EffectCommands, ReversesCarryWhatThePartDescribes)
{
    World w;
    w.Level(kTransformId).SetStartFrame(4);

    auto timing = General(w, DC_GeneralEffectCommand::kTiming, 9.0, 0, 30);
    std::unique_ptr<UT_Command> undoTiming(timing->Execute());
    auto* general = dynamic_cast<DC_GeneralEffectCommand*>(undoTiming.get());
    ASSERT_TRUE(general);
    // The reverse of a plain timing change is of another kind, because it also carries the channel
    // functions from before the change.
    EXPECT_EQ(general->GetDataType(), DC_GeneralEffectCommand::kTimingAndFunctions);
    EXPECT_EQ(general->GetData().m_startFrame, 4.0);
    EXPECT_EQ(general->GetData().m_range, 20);
    EXPECT_EQ(general->GetData().m_functionDuration, 20);
    // Each channel must have its function here, with the old length of 20 frames and not the 30
    // that the level has now.
    for (CFunctionBase* function : general->GetData().m_functions) {
        ASSERT_TRUE(function);
        EXPECT_EQ(function->GetDuration(), 20);
    }
    EXPECT_EQ(general->GetLevelId(), kTransformId);
    EXPECT_EQ(general->GetSceneId(), kFirstScene);
    std::unique_ptr<UT_Command> redoTiming(undoTiming->Execute());
    auto* redoGeneral = dynamic_cast<DC_GeneralEffectCommand*>(redoTiming.get());
    ASSERT_TRUE(redoGeneral);
    // The reverse of the undo is a plain timing command again, as stretching the functions can be
    // repeated from the numbers alone.
    EXPECT_EQ(redoGeneral->GetDataType(), DC_GeneralEffectCommand::kTiming);
    EXPECT_EQ(redoGeneral->GetData().m_startFrame, 9.0);
    // The first command asked for a range of 0. The redo carries 30, the range the level really
    // had after it.
    EXPECT_EQ(redoGeneral->GetData().m_range, 30);

    auto nothing = General(w, DC_GeneralEffectCommand::kNothing, 3.0, 5, 6);
    std::unique_ptr<UT_Command> undoNothing(nothing->Execute());
    auto* none = dynamic_cast<DC_GeneralEffectCommand*>(undoNothing.get());
    ASSERT_TRUE(none);
    EXPECT_EQ(none->GetDataType(), DC_GeneralEffectCommand::kNothing);
    // The numbers passed in, 3, 5 and 6, are not carried over. The reverse has -1 as its start
    // frame and 0 for the other two.
    EXPECT_EQ(none->GetData().m_startFrame, -1.0);
    EXPECT_EQ(none->GetData().m_range, 0);
    EXPECT_EQ(none->GetData().m_functionDuration, 0);

    auto update = Update(w, FX_ColorTransform::kBlueMul, 12, 0.5);
    std::unique_ptr<UT_Command> undoUpdate(update->Execute());
    auto* channel = dynamic_cast<DC_UpdateColorTransformCommand*>(undoUpdate.get());
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->GetChannel(), DC_UpdateColorTransformCommand::kBlueMultiplier);
    // Frame -1 makes the reverse put the old function back whole, without moving a key in it.
    EXPECT_EQ(channel->GetFunctionWithInfo().m_frame, -1);
    // The value travels along from the original command, though a reverse at frame -1 moves no key
    // to it.
    EXPECT_EQ(channel->GetFunctionWithInfo().m_value, 0.5);

    // No scene has the id 7. The command still runs, because the level is looked up in the current
    // scene, and the number is merely handed on to the reverse.
    auto add = std::make_unique<DC_AddColorTransformPointCommand>(&w.m_set, &w.m_settings, kTransformId, 3, 7);
    std::unique_ptr<UT_Command> undoAdd(add->Execute());
    auto* remove = dynamic_cast<DC_DeleteColorTransformPointCommand*>(undoAdd.get());
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->GetFrame(), 3);
    EXPECT_EQ(remove->GetSceneId(), 7);
    // Tells this deletion, which puts the earlier functions back, from one that takes a key away.
    EXPECT_TRUE(remove->RestoresFunctions());
    std::unique_ptr<UT_Command> redoAdd(undoAdd->Execute());
    EXPECT_TRUE(dynamic_cast<DC_AddColorTransformPointCommand*>(redoAdd.get()));
}

// Undoing "add key" where some channels already had a key there must keep
// those keys, and undoing "delete key" must bring back the keys' own values,
// not what the functions interpolate there once they are gone.
TEST(EffectCommands, UndoOfKeyCommandsBringsBackTheKeysThatWereThere)
{
    World w;
    // Only the red multiplier gets a key at frame 5, so adding a key there afterwards meets one
    // channel that has it and seven that don't.
    w.Function(FX_ColorTransform::kRedMul).AddPoint(true, false, 5, 0.0, false);
    double value = 0.3, frame = 0;
    w.Function(FX_ColorTransform::kRedMul)
        .MovePoint(w.Function(FX_ColorTransform::kRedMul).GetKeyPointNumber(5), value, frame);
    const State before = w.Snapshot();

    DC_AddColorTransformPointCommand add(&w.m_set, &w.m_settings, kTransformId, 5, kFirstScene);
    std::unique_ptr<UT_Command> undoAdd(add.Execute());
    for (int c = 0; c < 8; ++c)
        EXPECT_TRUE(w.Function(c).IsKeyPoint(5)) << "channel " << c;
    // Running the undo returns the redo command, hence the name; the checks that follow describe
    // the state after undo.
    std::unique_ptr<UT_Command> redoAdd(undoAdd->Execute());
    EXPECT_TRUE(w.Function(FX_ColorTransform::kRedMul).IsKeyPoint(5)) << "the user's key stays";
    // The channel is flat at 1 without this key, so 0.3 can only come from the key itself.
    EXPECT_DOUBLE_EQ(w.Function(FX_ColorTransform::kRedMul).ValueAt(5), 0.3);
    // Starts at 1 because channel 0 is the red multiplier, whose key has to stay.
    for (int c = 1; c < 8; ++c)
        EXPECT_FALSE(w.Function(c).IsKeyPoint(5)) << "channel " << c;
    EXPECT_EQ(w.Snapshot(), before);

    // The static project pointer now refers to this second world, so the commands on the first one
    // have to be finished by here.
    World v;
    v.KeyEveryChannel(8, 0.25);
    const State keyed = v.Snapshot();
    DC_DeleteColorTransformPointCommand remove(&v.m_set, &v.m_settings, kTransformId, 8, kFirstScene);
    std::unique_ptr<UT_Command> undoRemove(remove.Execute());
    for (int c = 0; c < 8; ++c)
        EXPECT_FALSE(v.Function(c).IsKeyPoint(8)) << "channel " << c;
    std::unique_ptr<UT_Command> redoRemove(undoRemove->Execute());
    // The ends of the channels are at 1 or 0, so interpolating would give channel 3 the value 1,
    // while its own key had 0.25 + 3 = 3.25.
    for (int c = 0; c < 8; ++c)
        EXPECT_DOUBLE_EQ(v.Function(c).ValueAt(8), 0.25 + c) << "channel " << c;
    EXPECT_EQ(v.Snapshot(), keyed);
}

// The reverse carries the opacity as alpha 127 of 255, but undo must give
// back the exact opacity that was there.
TEST(EffectCommands, UndoOfAShadowChangeKeepsTheExactOpacity)
{
    // These are the two kinds that write the opacity, alone or together with the other fields.
    for (const auto kind : {FX_UpdateDropShadowCommand::kOpacity, FX_UpdateDropShadowCommand::kAll}) {
        World w;
        // 0.5 times 255 is 127.5, which no byte can hold. Going back through alpha 127 would give
        // about 0.498, so the exact value has to be kept beside it.
        w.Shadow().m_opacity = 0.5f;
        auto command = Shadow(w, kind);
        std::unique_ptr<UT_Command> undo(command->Execute());
        EXPECT_EQ(w.Shadow().m_opacity, 128.0f / 255.0f);
        auto* reverse = dynamic_cast<FX_UpdateDropShadowCommand*>(undo.get());
        ASSERT_TRUE(reverse);
        EXPECT_EQ(reverse->GetDataType(), kind);
        // The fraction of 127.5 is cut off and not rounded up.
        EXPECT_EQ(reverse->GetData().m_alpha, 127);
        std::unique_ptr<UT_Command> redo(undo->Execute());
        EXPECT_EQ(w.Shadow().m_opacity, 0.5f) << "kind " << kind;
        // Redo starts from alpha 128 again and must arrive at exactly the same float as the first
        // run.
        std::unique_ptr<UT_Command> again(redo->Execute());
        EXPECT_EQ(w.Shadow().m_opacity, 128.0f / 255.0f) << "kind " << kind;
    }
}

// A command whose level is gone or holds another effect changes nothing,
// sends nothing and has no reverse; a kind-2 command frees its functions.
TEST(EffectCommands, CommandsOnAMissingOrWrongLevelDoNothing)
{
    // Only a name and a way to build the command are needed, because the expected outcome is the
    // same for all cases.
    struct Case
    {
        const char* name;
        Make make;
    };
    const Case cases[] = {
        {"general on a missing level",
            [](World& w) {
                DC_GeneralEffectCommand::stCTData_t data;
                // Calling release gives up ownership, so from here on the pointers are left to the
                // command that receives the data.
                for (auto& function : data.m_functions)
                    function = GivenFunction().release();
                return std::make_unique<DC_GeneralEffectCommand>(
                    &w.m_set, 9999, DC_GeneralEffectCommand::kTimingAndFunctions, data, kFirstScene);
            }},
        {"update on a drop shadow",
            [](World& w) {
                // The level exists but holds a drop shadow, so looking it up succeeds and it is
                // the type of its effect that must stop the command.
                std::unique_ptr<CFunctionBase> given = GivenFunction();
                return std::make_unique<DC_UpdateColorTransformCommand>(&w.m_set, kShadowId,
                    DC_UpdateColorTransformCommand::kRedAddend,
                    DC_UpdateColorTransformCommand::FunctionWithInfo(-1, 0, *given), kFirstScene);
            }},
        {"update of channel 8",
            [](World& w) {
                // Channels run from 0 to 7, so 8 is the first number outside. The level itself is
                // a valid colour transform.
                std::unique_ptr<CFunctionBase> given = GivenFunction();
                return std::make_unique<DC_UpdateColorTransformCommand>(&w.m_set, kTransformId,
                    DC_UpdateColorTransformCommand::enCTDataType(8),
                    DC_UpdateColorTransformCommand::FunctionWithInfo(-1, 0, *given), kFirstScene);
            }},
        {"add key on a clip mask",
            [](World& w) {
                return std::make_unique<DC_AddColorTransformPointCommand>(
                    &w.m_set, &w.m_settings, kClipId, 5, kFirstScene);
            }},
        {"delete key on a missing level",
            [](World& w) {
                return std::make_unique<DC_DeleteColorTransformPointCommand>(
                    &w.m_set, &w.m_settings, 9999, 0, kFirstScene);
            }},
        {"shadow on a colour transform",
            [](World& w) {
                return std::make_unique<FX_UpdateDropShadowCommand>(
                    &w.m_set, kTransformId, FX_UpdateDropShadowCommand::kAll, ShadowData(), kFirstScene);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        const State before = w.Snapshot();
        std::unique_ptr<UT_Command> command = c.make(w);
        // The temporary unique_ptr frees a reverse that should not have been returned, so a
        // failure here leaks nothing.
        EXPECT_FALSE(std::unique_ptr<UT_Command>(command->Execute()));
        EXPECT_EQ(w.Snapshot(), before);
        // Views must not be told of a change that did not happen, so both kinds of notice are
        // checked.
        EXPECT_TRUE(w.m_recorder.m_notices.empty());
        EXPECT_EQ(w.m_recorder.m_settingsNotices, 0);
    }
}

// The commands look their level up in the scene that is current when they
// run, and RestoreContext makes the scene they were issued in current again.
TEST(EffectCommands, RestoreContextBringsBackTheCommandsScene)
{
    // One maker for each of the five command classes, each with a level it can work on, so a null
    // reverse can only come from the wrong scene being current.
    const std::vector<Make> makers = {
        [](World& w) { return General(w, DC_GeneralEffectCommand::kTiming, 2.0, 0, 20); },
        [](World& w) { return Update(w, FX_ColorTransform::kRedMul, -1, 0); },
        [](World& w) {
            return std::make_unique<DC_AddColorTransformPointCommand>(
                &w.m_set, &w.m_settings, kTransformId, 5, kFirstScene);
        },
        [](World& w) {
            // Frame 0 holds the first key of each channel, so there is something to delete without
            // arranging anything.
            return std::make_unique<DC_DeleteColorTransformPointCommand>(
                &w.m_set, &w.m_settings, kTransformId, 0, kFirstScene);
        },
        [](World& w) { return Shadow(w, FX_UpdateDropShadowCommand::kAll); },
    };
    for (size_t i = 0; i < makers.size(); ++i) {
        SCOPED_TRACE(i);
        World w;
        std::unique_ptr<UT_Command> command = makers[i](w);
        // Switched after the command is made but before it runs, so the scene that was current at
        // construction cannot help it.
        w.m_set.SetCurrentDopeSheet(w.m_set.GetDopeSheet(kSecondScene), CAnimationSetObj::kScene);
        EXPECT_FALSE(std::unique_ptr<UT_Command>(command->Execute())) << "the level is not in the current scene";
        // Has to be called before Execute whenever another scene may have become current, since
        // Execute doesn't switch scenes on its own.
        command->RestoreContext();
        EXPECT_EQ(w.m_set.GetCurrentDopeSheet(), w.m_set.GetDopeSheet(kFirstScene));
        // The same command object is run again: an attempt that found no level must not use it up.
        EXPECT_TRUE(std::unique_ptr<UT_Command>(command->Execute()));
    }
}

} // namespace
