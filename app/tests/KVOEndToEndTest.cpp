// A strip made the way a new user makes one, through the real main window
// with real mouse and key events: tools from the palette, strokes, shapes,
// a fill, a move undone and redone, a second panel with a text, Save As,
// quit, start again and open it from the recent files.
#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CCanvasView.h"
#include "CDopeSheetObj.h"
#include "CDopeSheetView.h"
#include "CGraphicOps.h"
#include "CM_Color.h"
#include "CM_PaletteList.h"
#include "CPenStyle.h"
#include "CUI_FavoriteColor.h"
#include "DT_DrawingToolManager.h"
#include "GR_Color.h"
#include "GR_Contour.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_PenStyleObservable.h"
#include "GR_TextLayer.h"
#include "GR_TextNode.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "GUT_Action.h"
#include "GUT_FileDialog.h"
#include "KVOAppTestSupport.h"
#include "KVOCanvasImplementation.h"
#include "KVODocument.h"
#include "KVOEditorEnvironment.h"
#include "KVOMainWindow.h"
#include "KVO_RecentFileList.h"
#include "SP_ScenePlanningToolManager.h"
#include "UI_Accelerators.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using kvotest::Settle;

// What one panel holds, over every vector level of the scene.
struct PanelContent
{
    size_t strokes = 0;
    // The fill colour of every zone that has one, in drawing order.
    std::vector<int32_t> fills;
    // Their colours as the project's palettes give them, 0xRRGGBB.
    std::vector<uint32_t> fillColours;
    // The characters of every text block, blocks joined by '|'.
    std::u16string text;
    // Where the strokes are, in drawing units.
    GR_Box2d box;

    bool operator==(const PanelContent& other) const
    {
        const auto same = [](const GR_Point2d& a, const GR_Point2d& b) {
            return std::abs(a.m_x - b.m_x) < 1e-6 && std::abs(a.m_y - b.m_y) < 1e-6;
        };
        return strokes == other.strokes && fills == other.fills && fillColours == other.fillColours
            && text == other.text && box.IsEmpty() == other.box.IsEmpty()
            && (box.IsEmpty() || (same(box.m_min, other.box.m_min) && same(box.m_max, other.box.m_max)));
    }
};

void PrintTo(const PanelContent& content, std::ostream* out)
{
    *out << content.strokes << " strokes, fills {";
    for (size_t i = 0; i < content.fills.size(); ++i)
        *out << ' ' << content.fills[i] << " #" << std::hex << content.fillColours[i] << std::dec;
    *out << " }, text \"" << QString::fromStdU16String(content.text).toStdString() << "\", box ";
    if (content.box.IsEmpty())
        *out << "empty";
    else
        *out << '(' << content.box.m_min.m_x << ", " << content.box.m_min.m_y << ")-(" << content.box.m_max.m_x << ", "
             << content.box.m_max.m_y << ')';
}

std::u16string TextOf(const GR_TextLayer& layer)
{
    const GR_TextLayer::TextCursor cursor = layer.getTraversalCursor();
    std::u16string text;
    unsigned short c = 0;
    for (int k = 0; k < cursor.getCharCnt() && cursor.getCharacter(unsigned(k), c); ++k)
        text += char16_t(c);
    return text;
}

// The colour the project's palettes give the id in the current scene,
// 0xRRGGBB; 0xFFFFFFFF when they have none.
uint32_t RgbOf(const KVODocument& document, const CM_ColorId_t& id)
{
    const CAnimationSetObj* set = document.GetAnimationSet();
    const CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    const CM_PaletteList* palettes = set ? set->GetCurrentPaletteList() : nullptr;
    if (!scene || !palettes)
        return 0xFFFFFFFF;
    const CM_StylizedColor found = palettes->GetColor(scene->GetId(), id);
    const auto* colour = dynamic_cast<const CM_Color*>(found.m_color);
    if (!colour)
        return 0xFFFFFFFF;
    const CM_Rgba value = colour->GetColor(found.m_style);
    return uint32_t(value.m_red) << 16 | uint32_t(value.m_green) << 8 | uint32_t(value.m_blue);
}

PanelContent ContentOf(KVOApplication& app, unsigned frame)
{
    PanelContent content;
    KVODocument* document = app.GetWorkingDocument();
    CDopeSheetObj* scene = document ? document->GetAnimationSet()->GetCurrentDopeSheet() : nullptr;
    AS_SPCompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    for (int i = 0; order && i < order->GetSize(); ++i) {
        auto* level = dynamic_cast<AS_VectorGraphicLevelObj*>(order->GetLevelPtr(i));
        AS_DopeSheetDrawingObj* cell = level ? level->GetDrawing(frame) : nullptr;
        const auto* drawing = cell ? dynamic_cast<const GR_VectorDrawingObj*>(cell->GetDrawingObj()) : nullptr;
        if (!drawing)
            continue;
        for (GR_LayerNode* node = drawing->GetBottomLayerNode(); node; node = node->GetNextLayerNode()) {
            const GR_Layer& layer = *node->m_layer;
            content.strokes += layer.GetNumStrokes();
            for (const GR_VectorStroke* stroke : layer) {
                const GR_BezierPath2d& path = stroke->GetPath();
                for (unsigned p = 0; p < path.GetNumPoints(); ++p)
                    content.box.Add(path.GetPoint(p), GR_Constants::Closed);
            }
            for (auto it = layer.GetContourBegin(); it != layer.GetContourEnd(); ++it)
                if (!(*it)->IsOutlineContour())
                    if (const UT_SharedPtr<GR_Color> fill = (*it)->GetInsideColor()) {
                        content.fills.push_back(int32_t(fill->GetColorID().GetValue()));
                        content.fillColours.push_back(RgbOf(*document, fill->GetColorID()));
                    }
        }
        for (GR_TextNode* node = drawing->GetBottomTextNode(); node; node = node->GetNextTextNode()) {
            if (!content.text.empty())
                content.text += u'|';
            content.text += node->m_textLayer ? TextOf(*node->m_textLayer) : u"<no layer>";
        }
    }
    return content;
}

DT_DrawingToolManager* DrawingTools(KVOApplication& app)
{
    KVOEditorEnvironment* environment = app.GetEnvironment(KVOApplication::kDrawingEditor);
    return environment ? environment->GetDrawingTools().Get() : nullptr;
}

QWidget* Canvas(KVOApplication& app)
{
    KVOEditorEnvironment* environment = app.GetEnvironment(KVOApplication::kDrawingEditor);
    return environment && environment->GetCanvasWidget() ? environment->GetCanvasWidget()->GetWidget() : nullptr;
}

// The drawing units between two points of the drawing view's canvas.
double ModelDistance(KVOApplication& app, QPoint from, QPoint to)
{
    CGraphicOps* ops = app.GetEnvironment(KVOApplication::kDrawingEditor)->GetCanvasView()->GetGrOps();
    GR_Point2d a;
    GR_Point2d b;
    ops->DeviceToModel(UT_Point(from.x(), from.y()), a);
    ops->DeviceToModel(UT_Point(to.x(), to.y()), b);
    return std::hypot(a.m_x - b.m_x, a.m_y - b.m_y);
}

// A press, moves through the points and a release, as the mouse gives them.
void Drag(QWidget* widget, const std::vector<QPoint>& points)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, points.front());
    // A hand moves the mouse over time: each move comes a little later,
    // with the event loop running in between.
    for (size_t i = 1; i < points.size(); ++i) {
        QMouseEvent move(QEvent::MouseMove, QPointF(points[i]), widget->mapToGlobal(QPointF(points[i])), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
        QTest::qWait(8);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, {}, points.back());
    Settle();
}

// A wavy line from `from`, `length` pixels to the right.
std::vector<QPoint> Wave(QPoint from, int length)
{
    std::vector<QPoint> points;
    for (int x = 0; x <= length; x += 4)
        points.emplace_back(from.x() + x, from.y() + int(std::lround(8 * std::sin(x / 12.0))));
    return points;
}

// Whether any pixel is plainly darker than the white paper: a thin stroke
// in a small thumbnail is grey, not black.
bool HasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 200)
                return true;
    return false;
}

class EndToEndTest : public kvotest::ChoosingAppTest
{
protected:
    // Saves the window for a person to look at, when PELLAR_SCREENSHOT_DIR is set.
    void Shot(const char* name)
    {
        const char* folder = std::getenv("PELLAR_SCREENSHOT_DIR");
        if (!folder || folder[0] == '\0' || !m_app)
            return;
        QDir().mkpath(QString::fromUtf8(folder));
        m_app->GetMainWindow()->grab().save(
            QString::fromUtf8(folder) + QStringLiteral("/e2e-") + QString::fromUtf8(name) + QStringLiteral(".png"));
    }

    // Chooses the command as a user does: by its palette button when there
    // is one, else through its action (a menu item or shortcut would run
    // the same). False when neither is there.
    bool Choose(const QString& id)
    {
        GUT_Action* action = m_app->GetAccelerators().GetAction(id);
        QWidget* root = m_app->GetLayoutRoot();
        QAbstractButton* button = nullptr;
        if (root)
            for (QAbstractButton* candidate : root->findChildren<QAbstractButton*>()) {
                const auto* tool = qobject_cast<QToolButton*>(candidate);
                const bool ofAction = action && tool && tool->defaultAction() == action->GetQAction();
                const QString name = candidate->objectName();
                if (candidate->isVisible()
                    && (ofAction || name == id || name == id + QStringLiteral("Button")
                        || name == id + QStringLiteral("Btn"))) {
                    button = candidate;
                    break;
                }
            }
        if (button) {
            QTest::mouseClick(button, Qt::LeftButton);
            Settle();
            return true;
        }
        m_unreached.push_back(
            id.toStdString() + (action ? " (no palette button: chosen by its action)" : " (no action)"));
        if (!action)
            return false;
        action->GetQAction()->trigger();
        Settle();
        return true;
    }

    // The tool chosen by its action or button, as the drawing view has it.
    void ExpectTool(const char* id, DT_DrawingToolManager::ToolEnum tool)
    {
        EXPECT_TRUE(Choose(QString::fromLatin1(id))) << id;
        DT_DrawingToolManager* tools = DrawingTools(*m_app);
        ASSERT_NE(tools, nullptr);
        EXPECT_EQ(tools->GetDrawingToolID(), tool) << id;
    }

    void Key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : m_app->GetMainWindow(), Qt::Key(key), modifiers);
        Settle();
    }

    using ChoosingAppTest::Choose;

    // The commands a user could not reach in the window.
    std::vector<std::string> m_unreached;
};

TEST_F(EndToEndTest, AStripDrawnSavedAndReopenedFromTheRecentFiles)
{
    const fs::path file = m_folder.path() / "home" / "Documents" / "My first strip.plp";
    std::vector<PanelContent> saved;
    {
        KVOApplication& app = Start();
        Settle();
        ASSERT_TRUE(kvotest::ShowActive(*app.GetMainWindow()));
        app.GetMainWindow()->resize(1015, 700);

        // A new strip.
        Key(Qt::Key_N, Qt::ControlModifier);
        ASSERT_NE(app.GetWorkingDocument(), nullptr);
        EXPECT_TRUE(m_handler.m_questions.empty()) << "the untouched project goes without a question";
        QWidget* canvas = Canvas(app);
        ASSERT_NE(canvas, nullptr) << "the drawing view of the new strip";
        ASSERT_TRUE(kvotest::ShowActive(*app.GetMainWindow()));
        canvas->setFocus();
        Settle();
        EXPECT_EQ(AS_GlobalCellIteratorObservable().GetCurrentFrame(), 0);
        EXPECT_EQ(ContentOf(app, 0).strokes, 0u);
        Shot("01-new");

        const QPoint centre = canvas->rect().center();
        const double pixel = ModelDistance(app, centre, centre + QPoint(100, 0)) / 100;
        ASSERT_GT(pixel, 0);

        // The brush from the palette and a stroke in panel 1.
        ExpectTool("brushTool", DT_DrawingToolManager::kBrushTool);
        const std::vector<QPoint> firstStroke = Wave(centre + QPoint(-220, -60), 120);
        Drag(canvas, firstStroke);
        const PanelContent afterStroke = ContentOf(app, 0);
        EXPECT_GT(afterStroke.strokes, 0u) << "the brush stroke";
        EXPECT_TRUE(app.GetWorkingDocument()->IsModified());
        EXPECT_TRUE(app.GetMainWindow()->isWindowModified()) << "the title marks the unsaved stroke";
        ASSERT_NE(app.GetDopeSheetView(), nullptr);
        EXPECT_TRUE(HasInk(kvotest::SheetCellImage(*app.GetDopeSheetView(), 0)))
            << "the cell's thumbnail shows the stroke at once";
        Shot("02-stroke");

        // A rectangle and an ellipse.
        ExpectTool("rectangleTool", DT_DrawingToolManager::kRectangleTool);
        Drag(canvas, {centre + QPoint(0, -80), centre + QPoint(60, -20), centre + QPoint(120, 40)});
        const PanelContent afterRectangle = ContentOf(app, 0);
        EXPECT_GT(afterRectangle.strokes, afterStroke.strokes) << "the rectangle";
        ExpectTool("ellipseTool", DT_DrawingToolManager::kEllipseTool);
        Drag(canvas, {centre + QPoint(-60, 60), centre + QPoint(-20, 90), centre + QPoint(20, 120)});
        const PanelContent afterEllipse = ContentOf(app, 0);
        EXPECT_GT(afterEllipse.strokes, afterRectangle.strokes) << "the ellipse";
        Shot("03-shapes");

        // A colour pot, and the paint bucket inside the rectangle.
        auto* pot = app.GetLayoutRoot()->findChild<CUI_FavoriteColor*>(QStringLiteral("color3Button"));
        ASSERT_NE(pot, nullptr);
        QTest::mouseClick(pot, Qt::LeftButton);
        Settle();
        const CPenStyle* pen = GR_GlobalPenStyleObservable.GetCurrentPen();
        ASSERT_NE(pen, nullptr);
        const int32_t green = int32_t(pen->m_colorId.GetValue());
        ExpectTool("paintTool", DT_DrawingToolManager::kPaintTool);
        canvas->setFocus();
        QTest::mouseClick(canvas, Qt::LeftButton, {}, centre + QPoint(60, -10));
        Settle();
        const PanelContent afterFill = ContentOf(app, 0);
        EXPECT_EQ(std::count(afterFill.fills.begin(), afterFill.fills.end(), green), 1)
            << "one zone filled with the pot's colour";
        Shot("04-fill");

        // Select the brush stroke and move it 40 pixels to the left.
        ExpectTool("selectTool", DT_DrawingToolManager::kSelectTool);
        const QPoint onStroke = firstStroke[firstStroke.size() / 2];
        Drag(canvas, {onStroke, onStroke + QPoint(-10, 0), onStroke + QPoint(-40, 0)});
        const PanelContent moved = ContentOf(app, 0);
        EXPECT_NEAR(moved.box.m_min.m_x, afterFill.box.m_min.m_x - 40 * pixel, 2 * pixel) << "the stroke moved left";
        EXPECT_EQ(moved.strokes, afterFill.strokes);
        Shot("05-moved");

        // Ctrl+Z takes the move back, Ctrl+Shift+Z makes it again.
        canvas->setFocus();
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(ContentOf(app, 0), afterFill) << "undone";
        Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(ContentOf(app, 0), moved) << "redone";
        Shot("06-redone");

        // The next panel and a stroke there.
        Key(Qt::Key_Period);
        EXPECT_EQ(AS_GlobalCellIteratorObservable().GetCurrentFrame(), 1) << "the second panel";
        EXPECT_EQ(ContentOf(app, 1).strokes, 0u);
        ExpectTool("brushTool", DT_DrawingToolManager::kBrushTool);
        Drag(canvas, Wave(centre + QPoint(-150, 80), 200));
        EXPECT_GT(ContentOf(app, 1).strokes, 0u) << "the second panel's stroke";
        EXPECT_EQ(ContentOf(app, 0), moved) << "the first panel unchanged";

        // A text typed with the text tool.
        ExpectTool("textTool", DT_DrawingToolManager::kTextTool);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, centre + QPoint(-100, -100));
        Settle();
        QTest::keyClicks(canvas, QStringLiteral("Hello!"));
        Settle();
        Key(Qt::Key_Escape);
        EXPECT_EQ(ContentOf(app, 1).text, u"Hello!");
        Shot("07-panel2");
        saved = {ContentOf(app, 0), ContentOf(app, 1)};

        // Save As, named as the user types it.
        Choose(file);
        Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(fs::is_regular_file(file)) << "Save As wrote the project";
        EXPECT_FALSE(app.GetWorkingDocument()->IsModified());
        EXPECT_FALSE(app.GetMainWindow()->isWindowModified());
        EXPECT_EQ(app.GetWorkingDocument()->GetTitle(), UT_String(u"My first strip"));
        EXPECT_EQ(app.GetRecentFileList()->GetFileSpecIndex(PL_FileSpec(UT_String(file.c_str()))), 0)
            << "Save As puts the project first in the recent files";
        Shot("08-saved");

        // Quit.
        Key(Qt::Key_Q, Qt::ControlModifier);
        EXPECT_TRUE(m_handler.m_questions.empty()) << "nothing unsaved to ask about";
        EXPECT_EQ(app.GetWorkingDocument(), nullptr) << "quitting closed the project";
    }
    m_app.reset();

    // Start again and open the project from the recent files.
    KVOApplication& app = Start();
    Settle();
    ASSERT_TRUE(kvotest::ShowActive(*app.GetMainWindow()));
    ASSERT_NE(app.GetMenuBar(), nullptr);
    QMenu* file_menu = nullptr;
    for (QAction* item : app.GetMenuBar()->actions())
        if (item->menu() && item->menu()->title().remove(QLatin1Char('&')) == QStringLiteral("File"))
            file_menu = item->menu();
    ASSERT_NE(file_menu, nullptr) << "a File menu";
    file_menu->popup(app.GetMainWindow()->mapToGlobal(QPoint(10, 10)));
    Settle();
    QMenu* recent = nullptr;
    for (QAction* item : file_menu->actions())
        if (item->menu() && item->text().remove(QLatin1Char('&')).startsWith(QStringLiteral("Recent")))
            recent = item->menu();
    ASSERT_NE(recent, nullptr) << "a recent files menu";
    recent->popup(file_menu->mapToGlobal(file_menu->rect().topRight()));
    Settle();
    ASSERT_FALSE(recent->actions().isEmpty());
    QAction* first = recent->actions().front();
    Shot("09-recent");
    if (first->text() != QStringLiteral("My first strip")) {
        // Never click Clear or another project in its place.
        recent->close();
        file_menu->close();
        Settle();
        FAIL() << "the first recent file is \"" << first->text().toStdString() << "\", not the project by its name";
    }
    // Opening the project builds its own menus: these may be gone.
    const QPointer<QMenu> openMenu = file_menu;
    QTest::mouseClick(recent, Qt::LeftButton, {}, recent->actionGeometry(first).center());
    Settle();
    if (openMenu)
        openMenu->close();
    Settle();
    ASSERT_NE(app.GetWorkingDocument(), nullptr) << "the project opened";
    EXPECT_EQ(app.GetWorkingDocument()->GetTitle(), UT_String(u"My first strip"));
    EXPECT_FALSE(app.GetWorkingDocument()->IsModified());
    EXPECT_EQ(ContentOf(app, 0), saved[0]) << "panel 1: every stroke and fill";
    EXPECT_EQ(ContentOf(app, 1), saved[1]) << "panel 2: the stroke and the text";
    Shot("10-reopened");

    for (const std::string& unreached : m_unreached)
        ADD_FAILURE() << "not in the window: " << unreached;
    EXPECT_TRUE(m_handler.m_texts.empty()) << m_handler.m_texts.front();
}

} // namespace
