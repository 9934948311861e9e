/*
 * Checks the import framework from extension lookup through to drawings placed in cells. The early
 * tests find importers by extension and gather messages; the factory tests feed points, layers,
 * colours and palettes by hand, as a plug-in would; the last ones import files through the
 * installed plug-in and read back cells, palettes, undo and error text. They all work on the one
 * IM_FrameworkImpl instance, which outlives each test, so whatever a test registers or sets there
 * must be taken out again before the objects behind it die.
 */
#include "IM_DrawingFactoryImpl.h"
#include "IM_FrameworkImpl.h"
#include "IM_ImportTestSupport.h"
#include "IM_MessageHandlerImpl.h"
#include "IM_PaletteManagerImpl.h"

#include "CM_Color.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"
#include "GR_BezierPath2d.h"
#include "GR_Color.h"
#include "PL_FilePath.h"

#include <dlfcn.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// An importer living in the test program itself.
class ImportFakeImporter : public SDK_DrawingImporter
{
public:
    // Keeps the pointer, not a copy, so the name must outlive the importer; the string literals
    // used here do.
    explicit ImportFakeImporter(const char* name)
        : m_name(name)
    { }
    // Nothing is imported through this class: the test that uses it only looks importers up.
    int ImportFile(unsigned short const*, SDK_DrawingFactory*) override { return 0; }
    char const* GetFormatName() override { return m_name; }
    int GetExtensionCount() override { return 1; }
    // Both fakes claim the same extension, which makes them compete for it.
    char const* GetExtension(int) override { return "dup"; }
    const char* m_name;
};

// Asks the plug-in itself how long the last path it received was. RTLD_NOLOAD yields a handle only
// if the library is already in the process, so the answer comes from the copy that did the import
// and not from a freshly loaded one. The result is -2 when the library is not loaded or lacks the
// function, a value no real length can equal.
int ImportPluginPathLength()
{
    const std::string file = IM_FrameworkImpl::PluginFolder() + "/IM_TestPlugin.so";
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return -2;
    auto length = reinterpret_cast<int (*)()>(dlsym(handle, "IMTestPluginLastPathLength"));
    const int result = length ? length() : -2;
    // Gives back the reference the dlopen above took; the plug-in stays loaded through the
    // reference that was there before.
    dlclose(handle);
    return result;
}

TEST(ImportPlugins, TheInstalledPluginIsFoundByExtensionIgnoringCase)
{
    IM_FrameworkImpl* framework = IM_FrameworkImpl::GetInstance();
    framework->ScanPlugins();
    // The plug-in without the entry was opened and let go.
    ASSERT_EQ(framework->GetDrawingImporters().size(), 1u);
    SDK_DrawingImporter* plugin = framework->GetDrawingImporters().front();
    // Both extensions are tried in a case the plug-in does not list them in: it names "xyz" and
    // "AI", so "/b.XYZ" and "/c.ai" match only if case is ignored.
    for (const char* name : {"/a.xyz", "/b.XYZ", "/c.ai", "/d.Ai"})
        EXPECT_EQ(framework->GetDrawingImporterFor(PL_FileSpec(UT_String(name))), plugin) << name;
    // Just the part after the last dot of the file name counts: "/f.xyz.bak" has the extension
    // bak, and the dot in "/g.xyz/h" belongs to a folder.
    for (const char* name : {"/e.png", "/noextension", "/f.xyz.bak", "/g.xyz/h"})
        EXPECT_EQ(framework->GetDrawingImporterFor(PL_FileSpec(UT_String(name))), nullptr) << name;

    UT_String filter;
    framework->GetAllDrawingImportersDialogFilter(filter);
    // The first group joins the extensions of the groups after it, and keeps *.AI beside *.ai
    // because patterns may be matched by case. The map filled below holds the plug-in's format
    // alone, without the Illustrator and All Files groups.
    EXPECT_EQ(filter.utf8(),
        "All Supported Types (*.xyz *.AI *.ai);;Illustrator Files (*.ai);;Test Squares(*.xyz *.AI);;All Files (*)");
    std::map<std::string, std::set<std::string>> formats;
    EXPECT_TRUE(framework->GetAllDrawingImportersDialogFilter(formats));
    EXPECT_EQ(formats, (std::map<std::string, std::set<std::string>> {{"Test Squares", {"AI", "xyz"}}}));
}

TEST(ImportPlugins, FirstRegisteredImporterWinsAnExtension)
{
    IM_FrameworkImpl* framework = IM_FrameworkImpl::GetInstance();
    framework->ScanPlugins();
    // Registered in the order opposite to their addresses, and again.
    ImportFakeImporter pair[2] {ImportFakeImporter("high"), ImportFakeImporter("low")};
    // The element at the higher address goes in first, so a registry sorted by pointer would
    // answer with pair[0] and fail the check below.
    framework->RegisterDrawingImporter(&pair[1]);
    framework->RegisterDrawingImporter(&pair[0]);
    framework->RegisterDrawingImporter(&pair[1]);
    EXPECT_EQ(framework->GetDrawingImporterFor(PL_FileSpec(UT_String("/x.dup"))), &pair[1]);
    // One call must be enough although pair[1] was registered twice: a duplicate entry left behind
    // would still win over pair[0].
    framework->UnregisterDrawingImporter(&pair[1]);
    EXPECT_EQ(framework->GetDrawingImporterFor(PL_FileSpec(UT_String("/x.dup"))), &pair[0]);
    // The fakes live on this test's stack, so the framework must have let go of both before the
    // test returns.
    framework->UnregisterDrawingImporter(&pair[0]);
    EXPECT_EQ(framework->GetDrawingImporterFor(PL_FileSpec(UT_String("/x.dup"))), nullptr);
}

TEST(ImportPlugins, MessageHandlerReportsFeaturesInOrderOnce)
{
    IM_MessageHandlerImpl handler;
    UT_String report;
    handler.GetReport(report);
    EXPECT_TRUE(report.empty());
    // Six warnings carry five distinct values and end in three lines: the second 5 is a repeat,
    // and two of the other values add no line of their own.
    for (int feature : {5, 0, 5, 9, -1, 8})
        handler.HandleUnsupportedFeatureWarning(SDK_MessageHandler::UnsupportedFeature(feature));
    // Plug-in text is a zero-terminated run of 16-bit units. The same text sent twice is kept
    // once, and it shows up in GetMessages, not in the feature report.
    const unsigned short text[] = {'h', 'i', 0};
    handler.HandleMessage(3, text);
    handler.HandleMessage(3, text);
    EXPECT_EQ(handler.GetMessages().size(), 1u);
    handler.GetReport(report);
    EXPECT_EQ(report.utf8(), "These features are not supported:\nText\nDashed lines\nOther features\n\n");
    std::set<SDK_MessageHandler::UnsupportedFeature> features;
    // Reset hands the gathered features to the caller and empties the handler, messages included,
    // so one handler can serve file after file without mixing their reports.
    handler.Reset(features);
    EXPECT_EQ(features.size(), 3u);
    report.clear();
    handler.GetReport(report);
    EXPECT_TRUE(report.empty());
    EXPECT_TRUE(handler.GetMessages().empty());
}

TEST(ImportPlugins, CollectingHandlerDeclinesQuestionsAndKeepsEachTextOnce)
{
    // A message without button labels is answered 1 and its text kept. One with labels is a
    // question: it gets 0, and its text "q" stays out of the list, which ends each kept text with
    // a newline.
    Import_MessageHandler handler;
    EXPECT_EQ(handler.HandleMessage(
                  UT_MessageHandler::kWarning, UT_String(), UT_String("a"), UT_String(), UT_String(), UT_String()),
        1);
    handler.HandleMessage(
        UT_MessageHandler::kWarning, UT_String(), UT_String("a"), UT_String(), UT_String(), UT_String());
    EXPECT_EQ(handler.HandleMessage(UT_MessageHandler::kWarning, UT_String(), UT_String("q"), UT_String("Yes"),
                  UT_String("No"), UT_String()),
        0);
    UT_String text;
    EXPECT_TRUE(handler.GetMessages(text));
    EXPECT_EQ(text.utf8(), "a\n");
}

// Points the framework at this test's m_set, where the palettes and colours made by the factory
// end up. The target is cleared in the destructor body, which runs before m_factory and the base's
// m_set are destroyed, so the framework is never left with a dangling set. On the way in the order
// is reversed: m_factory is built before the target is set.
class ImportFactory : public ImportCellWorld
{
protected:
    ImportFactory() { IM_FrameworkImpl::GetInstance()->SetTarget(&m_set); }
    ~ImportFactory() override { IM_FrameworkImpl::GetInstance()->SetTarget(nullptr); }

    IM_DrawingFactoryImpl m_factory {nullptr};
};

TEST_F(ImportFactory, AddStrokeFollowsTheOnCurveIndices)
{
    m_factory.BeginDrawing();
    // Outside a batch the factory opens one itself: the new layer must
    // survive to take strokes.
    SDK_LayerID* layer = m_factory.createLayerAbove(101);
    m_factory.SetCurrentStrokeStyle(SDK_DrawingFactory::kColoredLine);
    // Indices 0, 3, 4 describe two segments: from point 0 to 3 with points 1 and 2 as off-curve
    // controls, then a straight one from 3 to 4 with no controls between.
    SDK_Point points[] = {{0, 0}, {10, 5}, {20, 5}, {30, 0}, {40, 0}};
    const int onCurve[] = {0, 3, 4};
    const int backwards[] = {3, 0};
    // Refused input gives null and adds nothing: a single index spans no segment, indices must
    // rise, and the division by zero below makes an infinite coordinate.
    EXPECT_EQ(m_factory.AddStroke(layer, 1, onCurve, points), nullptr);
    EXPECT_EQ(m_factory.AddStroke(layer, 2, backwards, points), nullptr);
    SDK_Point broken[] = {{0, 0}, {1.0f / 0.0f, 0}};
    const int both[] = {0, 1};
    EXPECT_EQ(m_factory.AddStroke(layer, 2, both, broken), nullptr);
    ASSERT_NE(m_factory.AddStroke(layer, 3, onCurve, points), nullptr);
    // Ends the batch opened by createLayerAbove before the layer is queried.
    m_factory.endOperations();
    const GR_BezierPath2d& path = m_factory.GetStrokeData().m_path;
    ASSERT_EQ(path.GetNumPoints(), 5u);
    const bool expected[] = {true, false, false, true, true};
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(path.IsOnCurve(int(i)), expected[i]) << i;
    EXPECT_EQ(m_factory.getNumLayer(), 1);
    EXPECT_NE(m_factory.getFirstStroke(layer), nullptr);
    // The layer holds exactly one stroke, which shows that the three refused calls left nothing
    // behind.
    EXPECT_EQ(m_factory.getNextStroke(layer, m_factory.getFirstStroke(layer)), nullptr);
    // The type is the 101 given to createLayerAbove. A null layer has type 0, and an index outside
    // 0 to 0 has no layer.
    EXPECT_EQ(m_factory.getLayerType(layer), 101);
    EXPECT_EQ(m_factory.getLayerType(nullptr), 0);
    EXPECT_EQ(m_factory.getDrawingLayer(1), nullptr);
    EXPECT_EQ(m_factory.getDrawingLayer(-1), nullptr);
    const SDK_box box = m_factory.getModelBox();
    EXPECT_FALSE(box.empty);
    EXPECT_EQ(box.xMax, 40.0f);
    m_factory.EndDrawing();
    EXPECT_EQ(m_factory.TakeDrawings().size(), 1u);
}

TEST_F(ImportFactory, ClosePathRefusesShortAndClosedPaths)
{
    struct Case
    {
        std::vector<SDK_Point> points;
        bool closes;
        unsigned after;
    };
    // One point cannot be closed. Three points ending where they began are closed already and stay
    // three. The open triangle gets its start point appended, so three become four.
    const Case cases[] = {
        {{{0, 0}}, false, 1},
        {{{0, 0}, {5, 5}, {0, 0}}, false, 3},
        {{{0, 0}, {5, 5}, {5, 0}}, true, 4},
    };
    for (const Case& c : cases) {
        // The factory is shared by the cases; without clearing, the second would start with the
        // first one's point and count four instead of three.
        m_factory.clearStrokeData();
        for (const SDK_Point& p : c.points)
            m_factory.AppendPoint(p, true);
        EXPECT_EQ(m_factory.closePath(), c.closes) << c.points.size();
        EXPECT_EQ(m_factory.GetStrokeData().m_path.GetNumPoints(), c.after);
    }
}

TEST_F(ImportFactory, DrawingWithoutLayersIsDroppedAndShadersHaveTheirIds)
{
    m_factory.BeginDrawing();
    m_factory.EndDrawing();
    EXPECT_TRUE(m_factory.TakeDrawings().empty());
    // The shader handles a plug-in sees are GR_Color pointers in disguise, hence the cast back.
    EXPECT_EQ(reinterpret_cast<GR_Color*>(m_factory.createEraser())->GetColorID(), CM_ColorId_t(1));
    EXPECT_EQ(reinterpret_cast<GR_Color*>(m_factory.createClipShader())->GetColorID(), CM_ColorId_t(2));
    EXPECT_EQ(m_factory.GetModelWidth(), 2500.0);
    // The quantum is 1/1024, which a double holds exactly, so comparing for equality is sound.
    EXPECT_EQ(m_factory.GetRoundingQuantum(), 0.0009765625);
    EXPECT_FALSE(m_factory.CancelImport());
    m_factory.SetCurrentStrokeColor(nullptr);
    EXPECT_EQ(m_factory.GetStrokeData().m_lineStyle.GetColorID(), CM_ColorId_t(-1));
}

TEST_F(ImportFactory, PaletteManagerReusesWithinAFileAndFilesUndo)
{
    IM_PaletteManagerImpl* palettes = IM_FrameworkImpl::GetInstance()->GetPaletteManagerImpl();
    CM_PaletteList* list = m_set.GetCurrentPaletteList();
    CM_Palette* existing = list->CreateNewPalette(UT_String("Old"), UT_String("T"));
    const size_t before = list->GetPaletteCount();

    // FindOrAddPalette goes by name, both for palettes made during this import and for those
    // already in the list. AddPalette makes a new one even when the name is taken.
    SDK_Palette* fresh = palettes->FindOrAddPalette("New");
    EXPECT_EQ(palettes->FindOrAddPalette("New"), fresh);
    SDK_Palette* empty = palettes->AddPalette("New");
    EXPECT_NE(empty, fresh);
    EXPECT_EQ(palettes->FindOrAddPalette("Old"), reinterpret_cast<SDK_Palette*>(existing));

    SDK_Gradient ramp {};
    ramp.kind = 1;
    ramp.stopCount = 2;
    ramp.colors[1] = SDK_RGBA {255, 255, 255, 255};
    ramp.positions[1] = 1.0f;
    SDK_GradientID* gradient = palettes->FindOrAddGradient(fresh, ramp);
    EXPECT_EQ(palettes->FindOrAddGradient(fresh, ramp), gradient);
    // Gradients are matched by value: moving one stop from 1.0 to 0.5 is enough to get another.
    SDK_Gradient other = ramp;
    other.positions[1] = 0.5f;
    EXPECT_NE(palettes->FindOrAddGradient(fresh, other), gradient);
    // A stop count past the stops there are is held to them.
    SDK_Gradient wide = ramp;
    wide.stopCount = 1000;
    const auto* clamped = reinterpret_cast<const CM_Color*>(palettes->AddGradient(fresh, wide));
    EXPECT_EQ(clamped->Size(reinterpret_cast<CM_Palette*>(fresh)->GetCurrentStyleId()), 8u);

    const SDK_RGBA pixels[2] = {{1, 2, 3, 255}, {4, 5, 6, 255}};
    EXPECT_NE(palettes->AddTexture(fresh, 2, 1, pixels, true), nullptr);
    // Zero, negative and oversized widths (1 << 20 is 1048576) must be turned down before the
    // pixels are read, since the array holds just two.
    for (const auto& size : {std::pair {0, 1}, std::pair {-2, 1}, std::pair {1 << 20, 1}})
        EXPECT_EQ(palettes->AddTexture(fresh, size.first, size.second, pixels, true), nullptr);

    // A colour joining a palette that was there before is undoable alone.
    palettes->FindOrAddColor(reinterpret_cast<SDK_Palette*>(existing), SDK_RGBA {9, 9, 9, 255});
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Remove Colour");

    struct Observer : CM_PaletteListObserverInterface
    {
        void OnUpdatePaletteList(const CM_PaletteListData& data) override { m_kinds.push_back(data.m_kind); }
        std::vector<int> m_kinds;
    } observer;
    list->AddObserver(&observer);
    // Settles the palettes of the file. The observer is attached around this call alone, so it
    // records what the call announces and nothing from the setup above.
    palettes->ResetUndoRedo();
    list->RemoveObserver(&observer);
    // The palette with colours is announced; the empty one goes.
    EXPECT_EQ(observer.m_kinds, (std::vector<int> {CM_PaletteListData::kPaletteAdded}));
    // The count in before already includes "Old", so the one palette more is the first "New".
    EXPECT_EQ(list->GetPaletteCount(), before + 1);
}

// Sets no target on the framework, unlike ImportFactory: the import call is given the set itself.
class ImportPluginFiles : public ImportCellWorld
{
protected:
    AS_CellIterator Cursor() { return Cells(0, 0); }
};

TEST_F(ImportPluginFiles, PluginDrawingsLandInCellsAndProblemsAreListed)
{
    const std::string square = Write("square.xyz", "square");
    const std::string empty = Write("empty.xyz", "empty");
    const std::string failing = Write("fail.xyz", "fail");
    const std::string throwing = Write("throw.xyz", "throw");
    // Holds the same bytes as square.xyz, so its extension is the sole reason it is not imported.
    const std::string other = Write("other.qqq", "square");
    const std::vector<PL_FileSpec> files {PL_FileSpec(UT_String(square.c_str())), PL_FileSpec(UT_String(empty.c_str())),
        PL_FileSpec(UT_String(failing.c_str())), PL_FileSpec(UT_String(throwing.c_str())),
        PL_FileSpec(UT_String(other.c_str()))};
    const std::vector<std::string> before = Shown(kInk);
    UT_String errors;
    // One file that yields a drawing is enough for true, even though the other four bring nothing.
    EXPECT_TRUE(IM_DrawingFactoryImpl::ImportDrawingsFromList(Cursor(), files, &m_set, errors, nullptr));

    // One new cell at the top, the square in a layer of its own.
    std::vector<std::string> after = Shown(kInk, 11);
    // Eleven frames are read so that the old ones, moved down by the new cell, can be compared in
    // full.
    EXPECT_EQ(std::vector<std::string>(after.begin() + 1, after.end()), std::vector<std::string>(before));
    GR_VectorDrawingObj* drawing = DrawingAt(0);
    ASSERT_NE(drawing, nullptr);
    ASSERT_EQ(drawing->GetLayerCount(), 1u);
    EXPECT_FALSE(Strokes(*drawing).empty());
    EXPECT_EQ(m_set.GetUndoRedoManager()->GetUndoLabel().utf8(), "Import Drawing");

    // Its palette, announced, holds the red asked for twice once.
    CM_PaletteList* list = m_set.GetCurrentPaletteList();
    CM_Palette* palette = list->GetPaletteByName(UT_String("Plug"));
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->GetColorCount(), 1u);

    // The next file finds the palette by name and the red in it by value.
    UT_String again;
    ASSERT_TRUE(IM_DrawingFactoryImpl::ImportDrawingsFromList(
        Cursor(), {PL_FileSpec(UT_String(square.c_str()))}, &m_set, again, nullptr));
    EXPECT_EQ(list->GetPaletteByName(UT_String("Plug")), palette);
    EXPECT_EQ(palette->GetColorCount(), 1u);

    // Undo takes everything back: cells, drawings and palette.
    while (m_set.GetUndoRedoManager()->Undo()) { }
    EXPECT_EQ(Shown(kInk), before);
    EXPECT_EQ(list->GetPaletteByName(UT_String("Plug")), nullptr);

    // The errors come from the first import alone, as the second wrote to its own string. A file's
    // problems stand under its path, files no plug-in takes are gathered at the end, and the
    // empty, failing and throwing files add no line.
    EXPECT_EQ(errors.utf8(),
        square + ":\nThese features are not supported:\nText\nDashed lines\n\n"
            + "\nNo installed plug-in imports these files:\n" + other + "\n");
}

// Builds paths of an exact length and checks that a path is either handed over whole or refused
// with a message. No file is created at them, so what counts is whether the plug-in was called and
// with how many characters.
TEST_F(ImportPluginFiles, OverlongPathIsRefusedNotCut)
{
    struct Case
    {
        size_t length;
        bool handed;
    };
    for (const Case& c : {Case {1023, true}, Case {1100, false}}) {
        std::string path = m_dir.path().string() + "/";
        // A slash at every 200th character keeps each folder name below the usual 255-byte limit.
        // For 1023 the loop stops at 1017, the resize brings it to 1019 and the extension to 1023;
        // those two added letters keep the file name from being empty.
        while (path.size() + 6 < c.length)
            path += path.size() % 200 == 0 ? '/' : 'a';
        path.resize(c.length - 4, 'a');
        path += ".xyz";
        ASSERT_EQ(path.size(), c.length);
        UT_String errors;
        const bool imported = IM_DrawingFactoryImpl::ImportDrawingsFromList(
            Cursor(), {PL_FileSpec(UT_String(path.c_str()))}, &m_set, errors, nullptr);
        EXPECT_EQ(imported, c.handed) << c.length;
        if (c.handed) {
            // The length comes from the plug-in, so a path cut on the way would show here even if
            // the import reported success.
            EXPECT_EQ(ImportPluginPathLength(), int(c.length));
        } else {
            EXPECT_NE(errors.utf8().find("is too long"), std::string::npos) << errors.utf8();
        }
    }
}

} // namespace
