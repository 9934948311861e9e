// Writes the built-in template library shipped with the program: a catalogue
// "Zarvex Templates" of a few one-drawing templates (each a vector level of
// the program's new strip, taken as a drag of its cells and written through
// the template writer), a PNG picture beside each template and the
// catalogue's cover "book.png".
//   make_template_library <output folder> [<empty cover .png>]
// Run offscreen, with private settings, by scripts/make-template-library.sh.
#include "AS_CellIterator.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDatabaseManager.h"
#include "CDopeSheetObj.h"
#include "CM_PaletteList.h"
#include "DD_CellItrDragAdapter.h"
#include "DD_DragMode.h"
#include "GR_Color.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "KVOApplication.h"
#include "KVODocument.h"
#include "PR_Preferences.h"
#include "QZApplication.h"
#include "QZConfig.h"
#include "TB_CatalogRootNode.h"
#include "TB_TemplateMgr.h"
#include "TB_ZarvexTemplate.h"
#include "UT_MessageHandler.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Drawing units: the camera's field is about 5000 wide around the origin,
// y up.
struct Point
{
    double x;
    double y;
};

// One filled closed shape: its outline as cubic quarters (ellipses) or
// straight edges (polygons), and its colour packed red | green << 8 |
// blue << 16.
struct Shape
{
    // The first point is repeated at the end, so the outline closes itself. A curved one holds 3n
    // + 1 points: on-curve points at indexes 0, 3, 6 and so on, two control points between each.
    // An ellipse has 13.
    std::vector<Point> outline;
    bool curved = false;
    // Each part takes eight bits, red lowest; Picture unpacks it in that order.
    uint32_t rgb = 0;
};

// The shapes are painted in list order, later ones over earlier ones. The name serves as the
// level's name and as the base of both file names.
struct Template
{
    const char* name;
    std::vector<Shape> shapes;
};

// How far a control point lies from its quarter's end, as a fraction of the radius: for a radius
// of 600 that is about 331.
constexpr double kQuarter = 0.5522847498;

// Each part must be 0 to 255, or it spills into the next one. Rgb(237, 28, 36) gives 0x241CED.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r | g << 8 | b << 16;
}

// A closed ellipse as on-curve points with two control points between
// each, counter-clockwise from the right.
Shape Ellipse(double x, double y, double rx, double ry, uint32_t rgb)
{
    const double kx = kQuarter * rx;
    const double ky = kQuarter * ry;
    return Shape {
        {{x + rx, y}, {x + rx, y + ky}, {x + kx, y + ry}, {x, y + ry}, {x - kx, y + ry}, {x - rx, y + ky}, {x - rx, y},
            {x - rx, y - ky}, {x - kx, y - ry}, {x, y - ry}, {x + kx, y - ry}, {x + rx, y - ky}, {x + rx, y}},
        true, rgb};
}

// Takes at least one corner, since the first is copied to the end to close the outline. Four
// corners become five points.
Shape Polygon(std::vector<Point> corners, uint32_t rgb)
{
    corners.push_back(corners.front());
    return Shape {std::move(corners), false, rgb};
}

Shape Star(double x, double y, double outer, double inner, uint32_t rgb)
{
    std::vector<Point> corners;
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart, start at the top and go counter-clockwise, outer and
        // inner radius in turn. For radii 900 and 380 round the origin, the first is (0, 900) and
        // the second about (-223, 307).
        const double angle = M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 ? inner : outer;
        corners.push_back({x + r * std::cos(angle), y + r * std::sin(angle)});
    }
    return Polygon(std::move(corners), rgb);
}

// Order matters within a template: the cloud's lighter middle comes last to lie over both sides,
// and the tree's crown, reaching down to y = -350, covers the trunk's top at -200.
std::vector<Template> Templates()
{
    return {
        {"Ball", {Ellipse(0, 0, 600, 600, Rgb(237, 28, 36))}},
        {"Star", {Star(0, 0, 900, 380, Rgb(255, 201, 14))}},
        {"Cloud",
            {Ellipse(-550, -100, 500, 380, Rgb(200, 215, 230)), Ellipse(550, -100, 500, 380, Rgb(200, 215, 230)),
                Ellipse(0, 150, 650, 520, Rgb(225, 235, 245))}},
        {"Tree",
            {Polygon({{-150, -1000}, {150, -1000}, {150, -200}, {-150, -200}}, Rgb(136, 84, 40)),
                Ellipse(0, 300, 700, 650, Rgb(34, 139, 34))}},
    };
}

GR_BezierPath2d PathOf(const Shape& shape)
{
    GR_BezierPath2d path;
    // The flag marks on-curve points: every point of a polygon, but only every third of a curved
    // outline (0, 3, 6, 9 and 12 for an ellipse).
    for (std::size_t i = 0; i < shape.outline.size(); ++i)
        path.Append(GR_Point2d(shape.outline[i].x, shape.outline[i].y), !shape.curved || i % 3 == 0);
    return path;
}

// Puts all the shapes on one layer of one new drawing and exposes it in the level. The scene and
// the palettes are used unchecked here, so the caller must have made sure that both exist.
bool AddShapes(CAnimationSetObj& set, AS_VectorGraphicLevelObj& level, const Template& art)
{
    const CDopeSheetObj* scene = set.GetCurrentDopeSheet();
    CM_PaletteList* palettes = set.GetCurrentPaletteList();
    auto* drawing = new GR_VectorDrawingObj;
    auto* layer = new GR_Layer(drawing, GR_Layer::kBrush);
    drawing->InsertNodeAt(UT_NodePosition {0, 0}, *new GR_LayerNode(layer));
    for (const Shape& shape : art.shapes) {
        // Strokes refer to a palette colour by id, not by its red, green and blue, so each shape's
        // colour has to be in the strip's palettes first.
        const std::vector<CM_ColorId_t> found = palettes->GetOrAddColor(scene->GetId(), shape.rgb);
        if (found.empty())
            return false;
        GR_StrokeData data;
        data.m_path = PathOf(shape);
        data.m_lineStyle = GR_LineStyle(GR_LineStyle::kType0, found.front(), 1.0f);
        data.m_color0 = UT_SharedPtr<GR_Color>(new GR_Color(found.front()));
        layer->Insert(data);
    }
    const DopeSheetDrawingId id = level.CreateDrawing();
    AS_DopeSheetDrawingObj* cell = level.GetDrawing(id);
    if (!cell)
        return false;
    cell->SetDrawingObj(drawing);
    // Frame 0 is the row that WriteLibrary selects for the drag, so the two must agree.
    level.SetCellDrawingId(id, 0, 1);
    return true;
}

// The template's picture: its shapes on white, framed like the camera.
QImage Picture(const Template& art)
{
    QImage image(120, 90, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it is filled before anything is painted.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // 2600 drawing units across the picture, y up.
    const double scale = image.width() / 2600.0;
    // The origin moves to the middle while units are still pixels; the scale follows, its negative
    // y turning the drawing's upward axis into the image's downward one. The view spans 1300 units
    // to each side and 975 up and down, and a radius of 600 becomes about 28 pixels.
    painter.translate(image.width() / 2.0, image.height() / 2.0);
    painter.scale(scale, -scale);
    painter.setPen(Qt::NoPen);
    for (const Shape& shape : art.shapes) {
        QPainterPath path;
        path.moveTo(shape.outline.front().x, shape.outline.front().y);
        // The start point is already used by moveTo. A curved outline then takes three points a
        // step, at i = 1, 4, 7 and 10 for 13 points, so i + 2 ends exactly on the last one.
        for (std::size_t i = 1; i < shape.outline.size(); i += shape.curved ? 3 : 1) {
            const Point& p = shape.outline[i];
            if (!shape.curved)
                path.lineTo(p.x, p.y);
            else
                path.cubicTo(p.x, p.y, shape.outline[i + 1].x, shape.outline[i + 1].y, shape.outline[i + 2].x,
                    shape.outline[i + 2].y);
        }
        painter.setBrush(QColor(int(shape.rgb & 0xff), int(shape.rgb >> 8 & 0xff), int(shape.rgb >> 16 & 0xff)));
        painter.drawPath(path);
    }
    return image;
}

// The catalogue's cover: a book whose front leaves room at (2, 2) for a
// 36 x 36 inset; grey for the skin's cover of catalogues without one.
QImage Cover(const QColor& colour)
{
    QImage image(40, 50, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(245, 240, 225));
    // The pages go first: the cover, drawn next down to y = 43, overlaps their top edge at 42 and
    // leaves no gap.
    painter.drawRoundedRect(QRectF(2, 42, 37, 7), 1.5, 1.5);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(0, 0, 40, 43), 3, 3);
    // Partly transparent white, so the line near the bottom takes a lighter tint of whichever
    // cover colour was passed.
    painter.setBrush(QColor(255, 255, 255, 90));
    painter.drawRect(QRectF(3, 40, 34, 1.5));
    return image;
}

// Answers every message with its first button and prints it.
class PrintingHandler : public UT_MessageHandler
{
public:
    int HandleMessage(MessageType, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
        const UT_String&) override
    {
        std::fprintf(stderr, "%s\n", text.utf8().c_str());
        return 1;
    }
    int AskSaveChange(bool, const UT_String&, const UT_String&) override { return 2; }
};

UT_String Text(const QString& text)
{
    // The UTF-8 bytes are a temporary that lasts until the end of this statement, long enough for
    // the constructor to read them.
    return UT_String(text.toUtf8().constData());
}

// Each template gets its own level in the same scene, and that level's single cell is dragged into
// a template file. A failure stops the loop, leaving the pictures saved so far in the folder.
bool WriteLibrary(CAnimationSetObj& set, const QDir& folder)
{
    CDopeSheetObj* scene = set.GetCurrentDopeSheet();
    AS_SPCompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    // This check covers the pointers that AddShapes uses without testing.
    if (!order || !set.GetCurrentPaletteList())
        return false;
    TB_CatalogRootNode root(UT_String(u"Zarvex Templates"));
    root.SetTemplateFolder(PL_FileSpec(Text(folder.absolutePath())));
    for (const Template& art : Templates()) {
        AS_VectorGraphicLevelObj* level
            = AS_VectorGraphicLevelObj::BuildLevel(UT_String(art.name), scene->GetNextLevelId());
        scene->AddLevel(level);
        if (!AddShapes(set, *level, art))
            return false;
        AS_CellIterator cells(scene, order);
        // The column is looked up by level id after the level has joined the scene, since its
        // place among the other levels is not assumed.
        const AS_COVisIdx column = order->GetVisIdxFromLevelId(1, level->GetLevelId());
        // First and last row and column are the same, so the selection is the one cell that
        // AddShapes filled.
        cells.SetSelection(0, column, 0, column);
        cells.SetCurrentPos(0, cells.GetLeftIdx());
        const DD_CellItrDragAdapter drag(cells, DD_DragMode());
        // The template and its picture share a base name in one folder, such as Ball.kvt and
        // Ball.png.
        const UT_String fileName = UT_String(art.name) + UT_String(u".kvt");
        auto* item = new TB_ZarvexTemplate(&root, fileName, drag);
        root.AddChild(item);
        if (!Picture(art).save(folder.filePath(QString::fromUtf8(art.name) + QStringLiteral(".png")), "PNG"))
            return false;
    }
    // Stored after the loop, when the root has all the templates as children.
    CDatabaseManager::StoreTemplateRoot(
        PL_FileSpec(Text(folder.filePath(QStringLiteral("Zarvex Templates.kvc")))), &root);
    // The root is a local object, so the manager's map must let go of it before it is destroyed on
    // return.
    TB_TemplateMgr::GetInstance()->RemoveNodeFromMap(&root);
    return Cover(QColor(38, 92, 160)).save(folder.filePath(QStringLiteral("book.png")), "PNG");
}

} // namespace

// Exits with 2 for wrong arguments, 1 when a step fails and 0 on success.
int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: make_template_library <output folder> [<empty cover .png>]\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    PrintingHandler handler;
    // Set before the application exists, so that messages during its start are answered too. The
    // handler is declared first and so outlives the setter that points to it.
    UT_MsgHandlerSetter setter(&handler);
    // The application is looked up at each call, not captured, because it is not built yet; until
    // then the phase is 0.
    UT_Config::Register(new QZConfig([] {
        const KVOApplication* application = KVOApplication::Instance();
        return application ? application->GetPhase() : 0;
    }));
    // Qt keeps using argc and argv while the application lives, so these are writable locals
    // declared before it.
    std::string name = "pellar";
    char* args[] = {name.data(), nullptr};
    int count = 1;
    QZApplication application(count, args);
    // Turned off before events are processed, as nobody is there to close a dialogue.
    PR_Preferences::GetInstance().SetShowIntroductionDlg(false);
    QElapsedTimer clock;
    clock.start();
    // The new strip appears while events are handled, so they are pumped until it exists or ten
    // seconds have passed.
    while (!application.GetWorkingDocument() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    KVODocument* document = application.GetWorkingDocument();
    if (!document) {
        std::fprintf(stderr, "no new project\n");
        return 1;
    }
    QDir folder(output);
    // mkpath creates the folder with any missing parents and also succeeds if it is already there;
    // the library is written only after that.
    if (!folder.mkpath(QStringLiteral(".")) || !WriteLibrary(*document->GetAnimationSet(), folder)) {
        std::fprintf(stderr, "the library could not be written\n");
        return 1;
    }
    // The second path is optional and is read only when it was given.
    if (argc == 3 && !Cover(QColor(150, 156, 166)).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "the empty cover could not be written\n");
        return 1;
    }
    // The strip only served to build the levels; nothing here saves it.
    application.CloseWorkingDoc(false);
    return 0;
}
