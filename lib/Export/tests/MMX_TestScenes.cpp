/*
 * Builds the small projects the export tests run on: scenes, vector and sound levels, simple
 * drawings and generated sounds. Constructing a Project publishes its set through the global
 * CAnimationSetObj::s_pAS and destroying it clears that pointer, so two live projects would
 * disturb each other. A level takes its id from the scene before it is added to it, and a drawing
 * gets its content before it is exposed in cells.
 */
#include "MMX_TestScenes.h"

#include "AS_DopeSheetDrawingObj.h"
#include "AS_SoundFileManager.h"
#include "AS_SoundLevel.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"

#include "PL_FilePath.h"

#include <QFile>
#include <QImage>

#include <cstdlib>
#include <string>

namespace mmx::test {

Project::Project()
    : m_set(new CAnimationSetObj)
{
    auto* scene = new CDopeSheetObj;
    scene->Initialize(1, UT_String("Scene"), m_set->GetMainPaletteList());
    m_set->AddDopeSheet(scene, -1);
    m_set->SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
    m_set->SettingsChanged(12, 640, 480);
    scene->AddDefaultCamera(640, 480);
    // m_folder is a member, so its directory is removed only after the destructor's body has
    // deleted the set rooted in it.
    m_set->SetRootDirectory(PL_FileSpec(UT_String(m_folder.path().toStdString().c_str())));
    CAnimationSetObj::s_pAS = m_set;
}

Project::~Project()
{
    // Cleared before the delete, so the global does not point at a set that is being destroyed.
    CAnimationSetObj::s_pAS = nullptr;
    delete m_set;
}

CDopeSheetObj& Project::Scene() const
{
    return *m_set->GetCurrentDopeSheet();
}

CDopeSheetObj& Project::AddScene()
{
    auto* scene = new CDopeSheetObj;
    // The constructor's scene has id 1, so the first added one gets 2, the next 3.
    const int id = int(m_set->GetDopeSheetOrder().size()) + 1;
    scene->Initialize(id, UT_String("Scene"), m_set->GetMainPaletteList());
    m_set->AddDopeSheet(scene, -1);
    scene->AddDefaultCamera(m_set->GetSceneWidth(), m_set->GetSceneHeight());
    return *scene;
}

UT_SharedPtr<MMX_SoundData> Project::MakeSound(double seconds)
{
    // The counter gives each call its own file: made-1.wav, then made-2.wav.
    const QString path = m_folder.filePath(QStringLiteral("made-%1.wav").arg(++m_sounds));
    const std::string command
        = "sox -q -n -r 22050 -c 1 -b 16 '" + path.toStdString() + "' synth " + std::to_string(seconds) + " sine 440";
    // A non-zero status, as when sox is not installed, ends in a null pointer that the caller has
    // to check.
    if (std::system(command.c_str()) != 0)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return m_set->GetSoundFileManager()->CreateWithPtr(
        UT_String("voice.wav"), reinterpret_cast<const unsigned char*>(bytes.constData()), uint32_t(bytes.size()));
}

AS_SoundLevel& Project::AddSoundLevel(
    CDopeSheetObj& scene, const UT_SharedPtr<MMX_SoundData>& sound, std::initializer_list<int32_t> starts)
{
    AS_SoundLevel* level = AS_SoundLevel::BuildLevel(UT_String(u"Voice"), scene.GetNextLevelId());
    for (const int32_t start : starts)
        level->Import(sound, start);
    scene.AddLevel(level);
    return *level;
}

AS_VectorGraphicLevelObj& Project::AddLevel(CDopeSheetObj& scene)
{
    AS_VectorGraphicLevelObj* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), scene.GetNextLevelId());
    scene.AddLevel(level);
    return *level;
}

AS_DopeSheetDrawingObj* AddLine(
    AS_VectorGraphicLevelObj& level, double x0, double y0, double x1, unsigned frame, unsigned count)
{
    const DopeSheetDrawingId id = level.CreateDrawing();
    AS_DopeSheetDrawingObj* drawing = level.GetDrawing(id);
    auto* content = new GR_VectorDrawingObj;
    auto* layer = new GR_Layer(content, GR_Layer::kBrush);
    // The layer is hung into the drawing's node tree here, before any stroke is inserted into it.
    content->InsertNodeAt(UT_NodePosition {0, 0}, *new GR_LayerNode(layer));
    GR_StrokeData data;
    // For x0 = -500, x1 = 500 and y0 = 0 the points are (-500, 0), (0, 20) and (500, 0).
    data.m_path.Append(GR_Point2d(x0, y0), true);
    data.m_path.Append(GR_Point2d((x0 + x1) / 2, y0 + 20), true);
    data.m_path.Append(GR_Point2d(x1, y0), true);
    data.m_lineStyle = GR_LineStyle(GR_LineStyle::kThickLine, CM_ColorId_t(2), 4.0f);
    layer->Insert(data);
    drawing->SetDrawingObj(content);
    // With a count of 0 the drawing exists in the level but no cell shows it.
    if (count > 0)
        level.SetCellDrawingId(id, frame, count);
    return drawing;
}

AS_DopeSheetDrawingObj* AddEmptyDrawing(AS_VectorGraphicLevelObj& level)
{
    return level.GetDrawing(level.CreateDrawing());
}

QRect Inked(const QImage& image, QColor background)
{
    // The box starts null and grows by one pixel at a time, so an image of plain background
    // returns a null rectangle. Differing pixels at (2, 3) and (5, 4) give a box at (2, 3), 4 wide
    // and 2 high.
    QRect box;
    const QRgb plain = background.rgb() & 0xffffff;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) != plain)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace mmx::test
