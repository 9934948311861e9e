// Writes the sample strip shipped with the program: the program's own new
// four-panel strip with a ball bouncing across the panels (one filled circle
// drawing per panel on the strip's drawing level, each exposed in its own
// frame), saved through Save As as a packed project file with its thumbnail.
//   make_sample_project <output .plp>
// Run offscreen, with private settings, by scripts/make-sample-project.sh.
#include "AS_DopeSheetDrawingObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CM_PaletteList.h"
#include "GR_Color.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "GUT_FileDialog.h"
#include "KVOApplication.h"
#include "KVODocument.h"
#include "PR_Preferences.h"
#include "QZApplication.h"
#include "QZConfig.h"
#include "UT_MessageHandler.h"

#include <QElapsedTimer>
#include <QStringList>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Where the ball is in each panel, in drawing units (the camera's field is
// about 5000 wide around the origin, y up): high on the left, on the
// ground, up again, on the ground at the right.
struct BallPlace
{
    double x;
    double y;
    // Squashed where it meets the ground.
    double squash;
};
constexpr std::array<BallPlace, 4> kBall {{
    {-1500.0, 800.0, 1.0},
    {-500.0, -950.0, 0.8},
    {500.0, 250.0, 1.0},
    {1500.0, -950.0, 0.8},
}};
constexpr double kRadius = 400.0;
// The control-point distance of a quarter circle, per unit of radius.
constexpr double kQuarter = 0.5522847498;

// A closed ellipse centred on (x, y), drawn counter-clockwise in four
// quarters.
GR_BezierPath2d Ellipse(double x, double y, double rx, double ry)
{
    const double kx = kQuarter * rx;
    const double ky = kQuarter * ry;
    GR_BezierPath2d path;
    path.Append(GR_Point2d(x + rx, y), true);
    path.Append(GR_Point2d(x + rx, y + ky), false);
    path.Append(GR_Point2d(x + kx, y + ry), false);
    path.Append(GR_Point2d(x, y + ry), true);
    path.Append(GR_Point2d(x - kx, y + ry), false);
    path.Append(GR_Point2d(x - rx, y + ky), false);
    path.Append(GR_Point2d(x - rx, y), true);
    path.Append(GR_Point2d(x - rx, y - ky), false);
    path.Append(GR_Point2d(x - kx, y - ry), false);
    path.Append(GR_Point2d(x, y - ry), true);
    path.Append(GR_Point2d(x + kx, y - ry), false);
    path.Append(GR_Point2d(x + rx, y - ky), false);
    path.Append(GR_Point2d(x + rx, y), true);
    return path;
}

// One drawing holding the ball as a filled shape of `colour`.
GR_VectorDrawingObj* BallDrawing(const BallPlace& place, const CM_ColorId_t& colour)
{
    auto* drawing = new GR_VectorDrawingObj;
    auto* layer = new GR_Layer(drawing, GR_Layer::kBrush);
    drawing->InsertNodeAt(UT_NodePosition {0, 0}, *new GR_LayerNode(layer));
    GR_StrokeData data;
    data.m_path = Ellipse(place.x, place.y, kRadius / place.squash, kRadius * place.squash);
    data.m_lineStyle = GR_LineStyle(GR_LineStyle::kType0, colour, 1.0f);
    data.m_color0 = UT_SharedPtr<GR_Color>(new GR_Color(colour));
    layer->Insert(data);
    return drawing;
}

// The ball's red, packed red | green << 8 | blue << 16, found in the
// strip's palettes or added to them as the colour pots do.
constexpr uint32_t kBallRed = 237u | 28u << 8 | 36u << 16;

bool BallColour(CAnimationSetObj& set, CM_ColorId_t& colour)
{
    const CDopeSheetObj* scene = set.GetCurrentDopeSheet();
    CM_PaletteList* palettes = set.GetCurrentPaletteList();
    if (!scene || !palettes)
        return false;
    const std::vector<CM_ColorId_t> found = palettes->GetOrAddColor(scene->GetId(), kBallRed);
    if (found.empty())
        return false;
    colour = found.front();
    return true;
}

// Draws the ball into the first vector level of the current scene (a new
// one when it has none), one drawing per panel, each exposed in its own
// frame.
bool AddBouncingBall(CAnimationSetObj& set)
{
    CDopeSheetObj* scene = set.GetCurrentDopeSheet();
    AS_SPCompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    CM_ColorId_t colour;
    if (!order || !BallColour(set, colour))
        return false;
    AS_VectorGraphicLevelObj* level = nullptr;
    for (int i = 0; i < order->GetSize() && !level; ++i)
        level = dynamic_cast<AS_VectorGraphicLevelObj*>(order->GetLevelPtr(i));
    if (!level) {
        level = AS_VectorGraphicLevelObj::BuildLevel(UT_String(u"Ball"), scene->GetNextLevelId());
        scene->AddLevel(level);
    }
    for (unsigned panel = 0; panel < kBall.size(); ++panel) {
        const DopeSheetDrawingId drawing = level->CreateDrawing();
        AS_DopeSheetDrawingObj* cell = level->GetDrawing(drawing);
        if (!cell)
            return false;
        cell->SetDrawingObj(BallDrawing(kBall[panel], colour));
        level->SetCellDrawingId(drawing, panel, 1);
    }
    return true;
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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_project <output .plp>\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    PrintingHandler handler;
    UT_MsgHandlerSetter setter(&handler);
    UT_Config::Register(new QZConfig([] {
        const KVOApplication* application = KVOApplication::Instance();
        return application ? application->GetPhase() : 0;
    }));
    GUT_FileDialog::SetRunner([output](const GUT_FileDialog::Request&) { return QStringList {output}; });
    std::string name = "pellar";
    char* args[] = {name.data(), nullptr};
    int count = 1;
    QZApplication application(count, args);
    // No introduction over the new strip: nobody is there to close it.
    PR_Preferences::GetInstance().SetShowIntroductionDlg(false);
    QElapsedTimer clock;
    clock.start();
    while (!application.GetWorkingDocument() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    KVODocument* document = application.GetWorkingDocument();
    if (!document) {
        std::fprintf(stderr, "no new project\n");
        return 1;
    }
    if (!AddBouncingBall(*document->GetAnimationSet())) {
        std::fprintf(stderr, "the ball could not be drawn\n");
        return 1;
    }
    document->SetModifiedFlag(true);
    const bool saved = document->saveAs();
    application.CloseWorkingDoc(false);
    return saved ? 0 : 1;
}
