/*
 * Paints the cells of the exposure grid and supplies their texts, pictures and name editor. One
 * object serves the whole grid: m_frame and m_level say which cell it stands for, so they must be
 * set before a call that takes no frame or level. paint() fills the cell, hands it to a painter
 * chosen by level type, and that painter asks the Get... methods for a picture and a text. They
 * look the model up afresh through Level() and its typed variants, where null means there is
 * nothing of that kind at the cell. Editing runs from createEditor() to setContentFromEditor(),
 * which checks the name and sends a notice through the grid.
 */
#include "DS_DopeSheetGridItem.h"

#include "AS_CompositionOrder.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_DopeSheetSoundCell.h"
#include "AS_DrawingLevelObj.h"
#include "AS_MediaLinkLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SoundLevel.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CThumbnailDrawingMgr.h"
#include "DS_BkgAutoExtention.h"
#include "DS_DopeSheetGrid.h"
#include "DS_MediaThumbnailMgr.h"
#include "DS_SoundThumbnailMgr.h"
#include "GUT_DrawText.h"
#include "GUT_LineEdit.h"
#include "PL_FileUtils.h"
#include "PL_Keyboard.h"
#include "RM_RenderResource.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"
#include "VS_RGBA.h"
#include "VYX_Style.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

constexpr char kTable[] = "DS_Strings";
// Left and right of a cell's text, and where its marks sit.
constexpr int kTextInset = 5;
constexpr int kMarkTop = 3;
// The strip of frame numbers under the last row.
constexpr int kNumberStrip = 21;
// The thumbnail's sides left out of its picture.
constexpr int kThumbnailSideCut = 8;

// May be null, so settings are read through the two helpers below, which supply a fallback.
const UT_Config* Config()
{
    return UT_Config::Instance();
}

// Without a configuration the answer is true, so paint() then treats scenes as fixed length and
// shows no placeholder cell.
bool ConfigFlag(UT_Config::BoolConfig_t key)
{
    return Config() ? Config()->GetConfig(key) : true;
}

// Without a configuration the answer is 0, which gives sizeHint() no thumbnail height and paint()
// no added frames.
int ConfigNumber(UT_Config::IntConfig_t key)
{
    return Config() ? Config()->GetConfig(key) : 0;
}

QString Text(const char* id)
{
    return UT_LoadString(UT_String(id), kTable).ToQString();
}

// A name made only of characters a file name and the model accept; its
// length and ends are checked apart.
const QRegularExpression& NameCharacters()
{
    // Built once, on first use. \A and \z make the whole text match, and unlike $, \z does not let
    // a trailing newline slip by. The star also accepts an empty text, so this test cannot stand
    // in for the length check. "a-1" matches, "a.1" does not.
    static const QRegularExpression expression(QStringLiteral("\\A[^.*/\\\\<>:?\"|]*\\z"));
    return expression;
}

} // namespace

// The marks are loaded once because this object serves all the cells. They are pixmaps, so the
// application object has to exist before a grid is made. The grid is used without a null check
// throughout and must outlive this object.
DS_DopeSheetGridItem::DS_DopeSheetGridItem(DS_DopeSheetGrid* grid)
    : m_keyFrame(QPixmap::fromImage(RM_RenderResource::RM_LoadImage(UT_String("icons/x_key_frame.png"))))
    , m_keyFrameExt(QPixmap::fromImage(RM_RenderResource::RM_LoadImage(UT_String("icons/x_key_frame_ext.png"))))
    , m_lock(QPixmap::fromImage(RM_RenderResource::RM_LoadImage(UT_String("icons/DopeSheetLib/cell_lock.png"))))
    , m_annotation(QPixmap::fromImage(RM_RenderResource::RM_LoadImage(UT_String("icons/cell_annot.png"))))
    , m_grid(grid)
{ }

DS_DopeSheetGridItem::~DS_DopeSheetGridItem() = default;

// Asks the global animation set on each call, so a switch of the current scene shows at the next
// lookup. Null when there is no animation set.
CDopeSheetObj* DS_DopeSheetGridItem::Scene()
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    return set ? set->GetCurrentDopeSheet() : nullptr;
}

// The row counts only the visible entries of the column group, so it is not a position in the full
// composition order. A row outside that range gives null, as does a missing scene; the lookups
// below rely on this instead of checking the range themselves.
AS_DopeSheetLevelObj* DS_DopeSheetGridItem::Level(int level) const
{
    CDopeSheetObj* scene = Scene();
    AS_CompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    if (!order || level < 0 || level >= order->GetVisibleSize(AS_COVisIdx::kColumnGroup))
        return nullptr;
    return order->GetLevelVisiblePtr(AS_COVisIdx::kColumnGroup, level);
}

// Accepts vector and bitmap levels alike; any other type gives null, as does an empty row.
AS_DrawingLevelObj* DS_DopeSheetGridItem::DrawingLevel(int level) const
{
    AS_DopeSheetLevelObj* found = Level(level);
    if (!found || (found->GetLevelType() != kVectorDrawingLevel && found->GetLevelType() != kBitmapDrawingLevel))
        return nullptr;
    return dynamic_cast<AS_DrawingLevelObj*>(found);
}

AS_SoundLevel* DS_DopeSheetGridItem::SoundLevel(int level) const
{
    AS_DopeSheetLevelObj* found = Level(level);
    return found && found->GetLevelType() == kSoundLevel ? dynamic_cast<AS_SoundLevel*>(found) : nullptr;
}

AS_MediaLinkLevelObj* DS_DopeSheetGridItem::MediaLevel(int level) const
{
    AS_DopeSheetLevelObj* found = Level(level);
    return found && found->GetLevelType() == kMediaLinkLevel ? dynamic_cast<AS_MediaLinkLevelObj*>(found) : nullptr;
}

// The frame is tested before the conversion to unsigned, since -1 would turn into a huge frame
// number. There is no upper limit here: a frame past the grid's last column goes on to the level
// as it is.
AS_DopeSheetDrawingObj* DS_DopeSheetGridItem::DrawingAt(int frame, int level) const
{
    AS_DrawingLevelObj* drawings = DrawingLevel(level);
    return drawings && frame >= 0 ? drawings->GetDrawing(unsigned(frame)) : nullptr;
}

// 1 gives A, 2 gives B, up to 7 for G; 0 and anything else outside the range give X. The letter
// goes both into the cell's text and into the name of the mouth picture, so the two agree.
QChar DS_DopeSheetGridItem::MouthLetter(int value)
{
    return value >= 1 && value <= 7 ? QChar(u'A' + (value - 1)) : QChar(u'X');
}

// Adds up the parts that are switched on: with a thumbnail height of 60, both parts give 80, text
// alone gives 20. If the sum is 0 the row still gets 5 pixels, so that it does not vanish.
QSize DS_DopeSheetGridItem::sizeHint() const
{
    const int height = (m_grid->GetShowThumbnail() ? ConfigNumber(UT_ConfigKey::kCellThumbnailRowHeight) : 0)
        + (m_grid->GetShowText() ? DS_DopeSheetGrid::kTextHeight : 0);
    return QSize(400, height == 0 ? 5 : height);
}

// QRect's bottom() is the last row inside the rectangle, so the strip is one pixel taller than
// kTextHeight: a content from 0 to 99 gives a strip from 79 to 99, 21 rows.
QRect DS_DopeSheetGridItem::TextStrip(const QRect& content) const
{
    if (!m_grid->GetShowText())
        return content;
    return QRect(QPoint(content.left(), content.bottom() - DS_DopeSheetGrid::kTextHeight), content.bottomRight());
}

// The order of the steps decides what lies on top: fill, content by level type, skin image, then
// the frame number in the last row.
void DS_DopeSheetGridItem::paint(QPainter* painter, const QPalette& colours, const QRect& rect, bool selected)
{
    if (!painter)
        return;
    QPainter& p = *painter;
    const int frame = m_frame;
    const int levelIndex = m_level;
    // The current cell is painted as selected even when it lies outside the selection.
    selected = selected || (frame == m_grid->currentFrame() && levelIndex == m_grid->currentLevel());
    AS_DopeSheetLevelObj* level = Level(levelIndex);
    // The one column that shows a placeholder in place of its content: with a maximum of 10 and 2
    // added frames it is frame 12. Scenes of fixed length have no such column.
    const int endFrame = DS_BkgAutoExtention::GetInstance()->GetMaxFrame(nullptr)
        + ConfigNumber(UT_ConfigKey::kFramesAddedWhenMissing);
    const bool fixedLength = ConfigFlag(UT_ConfigKey::kFixedLengthScenes);

    VYX_Style* skin = m_grid->SkinStyle();
    p.fillRect(rect, skin ? skin->fillColor(selected) : colours.color(QPalette::Button));
    const QPixmap* background = skin
        ? skin->imageAttribute(selected ? QStringLiteral("cellBkgImgSelected") : QStringLiteral("cellBkgImg"))
        : nullptr;
    bool marginRead = false;
    // A margin that does not read as a whole number leaves marginRead false and counts as no
    // inset.
    const int margin
        = skin ? skin->attribute(QStringLiteral("backgroundMargin"), QStringLiteral("0")).toInt(&marginRead) : 0;

    // The last row also carries the frame numbers. With both thumbnail and text shown, the content
    // gives up 21 pixels for them: a cell from 0 to 119 keeps its content in 0 to 98 and has its
    // number in 99 to 119, without overlap.
    const bool lastRow = levelIndex == m_grid->numLevels() - 1;
    QRect content = rect;
    if (lastRow && m_grid->GetShowThumbnail() && m_grid->GetShowText())
        content.setBottom(content.bottom() - kNumberStrip);
    const int inset = marginRead ? margin : 0;
    const QRect inner = content.adjusted(inset, inset, -inset, -inset);
    p.setPen(colours.color(QPalette::Text));

    const bool ordinaryFrame = frame != endFrame || fixedLength;
    if (level) {
        if (ordinaryFrame) {
            // While this is off, DrawText() leaves out the text and draws just the marks it is
            // asked for. The notes and the frame number switch it on again for themselves.
            m_drawText = false;
            switch (level->GetLevelType()) {
            case kSoundLevel:
                PaintSoundLevel(p, content, inner, colours, selected);
                break;
            case kMediaLinkLevel:
                PaintMediaLevel(p, content, inner, colours);
                break;
            case kVectorDrawingLevel:
            case kBitmapDrawingLevel:
                PaintDrawingLevel(p, content, inner);
                break;
            default:
                break;
            }
        } else if (const QPixmap* last = skin ? skin->imageAttribute(QStringLiteral("lastCellImg")) : nullptr) {
            DrawPixmap(p, content, *last, QRect());
        } else {
            m_drawText = true;
            // The three notes are stacked in equal bands. The division rounds down, so a height of
            // 100 gives bands of 33 and leaves one pixel row free at the bottom.
            const int band = content.height() / 3;
            const char* notes[]
                = {"IDS_DS_EMPTY_FRAME_NOTE01", "IDS_DS_EMPTY_FRAME_NOTE02", "IDS_DS_EMPTY_FRAME_NOTE03"};
            for (int i = 0; i < 3; ++i)
                DrawText(p, QRect(content.left(), content.top() + i * band, content.width(), band), Text(notes[i]),
                    false, false);
        }
    }
    // Drawn after the content, so the content shows only where this image is transparent. It is
    // copied unscaled from its top left corner and cut to the cell's size.
    if (ordinaryFrame && background && !background->isNull())
        p.drawPixmap(content.topLeft(), *background, QRect(QPoint(0, 0), rect.size()));

    // Depends on the row alone, not on a level being found, so the numbers also appear under a row
    // without one.
    if (m_grid->GetShowText() && lastRow && ordinaryFrame) {
        m_drawText = true;
        const QRect numbers = m_grid->GetShowThumbnail()
            ? QRect(QPoint(rect.left(), rect.bottom() - DS_DopeSheetGrid::kTextHeight), rect.bottomRight())
            : rect;
        // DrawText() starts from the painter's font and changes only its size, so the weight has
        // to be set on the painter to reach the number. Frames count from 0 and are shown from 1.
        QFont font = p.font();
        font.setWeight(selected ? QFont::Bold : QFont::Normal);
        p.setFont(font);
        DrawText(p, numbers, QString::number(frame + 1), false, false);
    }
}

// The text gives way to the marks. In a cell from 0 to 99 with a lock 12 wide and an annotation
// mark 10 wide, the lock covers 5 to 16, the text 17 to 84 and the mark 85 to 94. The marks do not
// depend on m_drawText.
void DS_DopeSheetGridItem::DrawText(
    QPainter& painter, const QRect& rect, const QString& text, bool locked, bool annotated)
{
    if (m_drawText && !text.isEmpty()) {
        QRect textRect = rect;
        textRect.setLeft(rect.left() + kTextInset + (locked ? m_lock.width() : 0));
        textRect.setRight(rect.right() - kTextInset - (annotated ? m_annotation.width() : 0));
        QFont font = painter.font();
        font.setPointSize(10);
        // Keeps the point size set here from reaching what the caller draws next.
        painter.save();
        painter.setFont(font);
        GUT_DrawText::DrawCenteredTextWithElipsis(painter, textRect, text);
        painter.restore();
    }
    if (locked && !m_lock.isNull())
        painter.drawPixmap(rect.left() + kTextInset, rect.top() + kMarkTop, m_lock);
    if (annotated && !m_annotation.isNull())
        painter.drawPixmap(rect.right() - m_annotation.width() - 4, rect.top() + kMarkTop, m_annotation);
}

// A null source stands for the whole pixmap. The picture is stretched to the target without
// keeping its proportions.
void DS_DopeSheetGridItem::DrawPixmap(
    QPainter& painter, const QRect& target, const QPixmap& pixmap, const QRect& source)
{
    if (pixmap.isNull())
        return;
    painter.drawPixmap(target, pixmap, source.isNull() ? pixmap.rect() : source);
}

// A frame without a drawing becomes white inside the margin and gets no marks.
void DS_DopeSheetGridItem::PaintDrawingLevel(QPainter& painter, const QRect& content, const QRect& inner)
{
    AS_DopeSheetDrawingObj* drawing = DrawingAt(m_frame, m_level);
    if (!drawing) {
        painter.fillRect(inner, Qt::white);
        return;
    }
    QRect strip = content;
    if (m_grid->GetShowThumbnail()) {
        const QPixmap picture = GetDrawingPixmap();
        // Cuts 8 pixels off each side, so of a picture 160 wide the middle 144 are stretched over
        // the cell. A null picture is caught in DrawPixmap().
        DrawPixmap(painter, inner, picture, picture.rect().adjusted(kThumbnailSideCut, 0, -kThumbnailSideCut, 0));
        strip = TextStrip(content);
    }
    if (m_grid->GetShowText()) {
        AS_DrawingLevelObj* level = DrawingLevel(m_level);
        // The lock belongs to the drawing, which may be exposed on several frames, while the
        // annotation is asked of the level for this one frame.
        DrawText(painter, strip, GetDrawingText().ToQString(), drawing->IsDrawingLocked(),
            level && !level->GetCellAnnotation(m_frame).empty());
    }
}

void DS_DopeSheetGridItem::PaintSoundLevel(
    QPainter& painter, const QRect& content, const QRect& inner, const QPalette& colours, bool selected)
{
    QRect strip = content;
    if (m_grid->GetShowThumbnail()) {
        DrawPixmap(painter, inner, GetSoundPixmap(colours, selected), QRect());
        strip = TextStrip(content);
    }
    if (m_grid->GetShowText())
        DrawText(painter, strip, GetSoundText().ToQString(), false, false);
}

void DS_DopeSheetGridItem::PaintMediaLevel(
    QPainter& painter, const QRect& content, const QRect& inner, const QPalette& colours)
{
    AS_MediaLinkLevelObj* level = MediaLevel(m_level);
    // A frame without media keeps the fill that paint() gave it; unlike an empty drawing cell it
    // is not whitened.
    if (!level || !level->GetMediaSequenceUnderSeq(m_frame, 1))
        return;
    QRect strip = content;
    if (m_grid->GetShowThumbnail()) {
        DrawPixmap(painter, inner, GetMediaPixmap(colours), QRect());
        strip = TextStrip(content);
    }
    if (m_grid->GetShowText())
        DrawText(painter, strip, GetMediaText().ToQString(), false, false);
}

// With timing shown as bars, only the first frame of a run gives its name: drawings 1, 1, 1, 2
// read "1", "|", "|", "2". Runs are told by equal names, not by the same drawing object. Frame 0
// has no predecessor and so gives its name.
UT_String DS_DopeSheetGridItem::GetDrawingText() const
{
    AS_DopeSheetDrawingObj* drawing = DrawingAt(m_frame, m_level);
    if (!drawing)
        return UT_String();
    if (m_grid->GetShowTimingAsBar() && m_frame > 0) {
        AS_DopeSheetDrawingObj* previous = DrawingAt(m_frame - 1, m_level);
        if (previous && previous->GetNameSuffix() == drawing->GetNameSuffix())
            return UT_String(u"|");
    }
    const UT_String& name = drawing->GetNameSuffix();
    if (m_grid->GetShowLevelName()) {
        const AS_DrawingLevelObj* level = DrawingLevel(m_level);
        const UT_String levelName = level ? level->GetLevelName() : UT_String();
        // Tested on the parts before they are joined, with one character added to their lengths,
        // so an overlong name is replaced by a message as a whole and not cut.
        if (levelName.length() + name.length() + 1 >= size_t(kLongName))
            return UT_LoadString(UT_String("IDS_NAME_TOO_LONG"), kTable);
        return UT_FormatMessage(UT_LoadString(UT_String("IDS_DRAWING_NAME_COMPOSITOR"), kTable), levelName, name);
    }
    if (name.length() >= size_t(kLongName))
        return UT_LoadString(UT_String("IDS_NAME_TOO_LONG"), kTable);
    return name;
}

// The bare name, without level name, bar or the message for long names, because this text can come
// back from the editor as the new name.
UT_String DS_DopeSheetGridItem::GetEditableDrawingText() const
{
    AS_DopeSheetDrawingObj* drawing = DrawingAt(m_frame, m_level);
    return drawing ? drawing->GetNameSuffix() : UT_String();
}

// Needs the drawing, the thumbnail manager, the scene and the level; if one is missing the result
// is a null pixmap, which DrawPixmap() skips. The result is a pixmap of its own, so callers hold
// no pointer into the manager.
QPixmap DS_DopeSheetGridItem::GetDrawingPixmap() const
{
    AS_DopeSheetDrawingObj* drawing = DrawingAt(m_frame, m_level);
    CThumbnailDrawingMgr* thumbnails = m_grid->GetThumbnailDrawingManager();
    CDopeSheetObj* scene = Scene();
    const AS_DrawingLevelObj* level = DrawingLevel(m_level);
    if (!drawing || !thumbnails || !scene || !level)
        return QPixmap();
    const CThumbnail* picture = thumbnails->UpdateThumbnail(scene->GetId(), level->GetCommonLevelId(), drawing,
        CAnimationSetObj::s_pAS ? CAnimationSetObj::s_pAS->GetCurrentPaletteList() : nullptr);
    return picture ? QPixmap(*picture) : QPixmap();
}

// Type 0 is a lip-sync cell and type 1 a wave cell; other values give no text. GetSoundPixmap()
// divides the cells in the same way, and the two must stay in step.
UT_String DS_DopeSheetGridItem::GetSoundText() const
{
    const AS_SoundLevel* level = SoundLevel(m_level);
    if (!level)
        return UT_String();
    switch (level->GetSoundCellType(m_frame)) {
    case 0:
        return GetLipSyncSoundText();
    case 1:
        return GetWaveSoundText();
    default:
        return UT_String();
    }
}

// A cell with mouth value 2 and the name "hello" reads "hello ( B )"; without a name it is just
// "B".
UT_String DS_DopeSheetGridItem::GetLipSyncSoundText() const
{
    const AS_SoundLevel* level = SoundLevel(m_level);
    if (!level)
        return UT_String();
    const QString letter(MouthLetter(level->GetLipSyncInfo(m_frame)));
    UT_String name;
    level->GetLipSyncName(m_frame, name);
    if (name.empty())
        return UT_String(letter);
    return UT_String(name.ToQString() + QStringLiteral(" ( ") + letter + QStringLiteral(" )"));
}

UT_String DS_DopeSheetGridItem::GetWaveSoundText() const
{
    const AS_SoundLevel* level = SoundLevel(m_level);
    double start = 0.0;
    double end = 0.0;
    double clippedEnd = 0.0;
    // The call serves as a test of whether the frame holds wave sound; the three times it fills in
    // are not used further.
    if (!level || !level->GetInfoForWaveCell(m_frame, start, end, clippedEnd))
        return UT_String();
    const AS_DopeSheetSoundCell* cell = level->GetSoundCellAt(m_frame);
    return cell ? cell->GetExposureSymbole(uint32_t(m_frame), AS_SoundLevel::GetFrameRate()) : UT_String();
}

// Only lip-sync cells have a name to edit. The mouth letter is left out, so it cannot end up in
// the name.
UT_String DS_DopeSheetGridItem::GetEditableSoundText() const
{
    const AS_SoundLevel* level = SoundLevel(m_level);
    UT_String name;
    if (level && level->GetSoundCellType(m_frame) == 0)
        level->GetLipSyncName(m_frame, name);
    return name;
}

QPixmap DS_DopeSheetGridItem::GetSoundPixmap(const QPalette& colours, bool selected) const
{
    const AS_SoundLevel* level = SoundLevel(m_level);
    if (!level)
        return QPixmap();
    switch (level->GetSoundCellType(m_frame)) {
    case 0:
        return GetLipSyncSoundPixmap();
    case 1:
        return GetWaveSoundPixmap(colours, selected);
    default:
        return QPixmap();
    }
}

// Builds the file name from the mouth letter, so value 1 asks for MouthA_big.png and an unknown
// value for MouthX_big.png. The image is requested anew on each call; this object keeps none.
QPixmap DS_DopeSheetGridItem::GetLipSyncSoundPixmap() const
{
    const AS_SoundLevel* level = SoundLevel(m_level);
    if (!level)
        return QPixmap();
    const QString path = QStringLiteral("icons/LipSyncLib/Mouth") + MouthLetter(level->GetLipSyncInfo(m_frame))
        + QStringLiteral("_big.png");
    return QPixmap::fromImage(RM_RenderResource::RM_LoadImage(UT_String(path)));
}

// The background colour goes into the request for the picture, so it has to be settled first. The
// current cell counts as selected, as in paint(); otherwise rows alternate, with even indices
// white and odd ones pale blue.
QPixmap DS_DopeSheetGridItem::GetWaveSoundPixmap(const QPalette& colours, bool selected) const
{
    const bool current = m_frame == m_grid->currentFrame() && m_level == m_grid->currentLevel();
    QColor background;
    if (current || selected)
        background = colours.color(QPalette::Highlight);
    else
        background = m_level % 2 == 1 ? QColor(237, 243, 254) : QColor(Qt::white);
    return DS_SoundThumbnailMgr::GetPixmap(SoundLevel(m_level), m_frame, VS_RGBA::QColorToCOLORREF(background));
}

UT_String DS_DopeSheetGridItem::GetMediaText() const
{
    const AS_MediaLinkLevelObj* level = MediaLevel(m_level);
    UT_String name;
    if (!level || !level->GetCellName(m_frame, name))
        return UT_String();
    // Here a run is told by the media frame number, not by the name. If the number of either frame
    // cannot be read, the cell shows its name and no bar.
    if (m_grid->GetShowTimingAsBar() && m_frame > 0) {
        int sequence = 0;
        int previous = 0;
        if (level->GetCellFrameSequence(m_frame, sequence) && level->GetCellFrameSequence(m_frame - 1, previous)
            && sequence == previous)
            return UT_String(u"|");
    }
    if (name.length() >= size_t(kLongName))
        return UT_LoadString(UT_String("IDS_NAME_TOO_LONG"), kTable);
    return name;
}

QPixmap DS_DopeSheetGridItem::GetMediaPixmap(const QPalette& colours) const
{
    const AS_MediaLinkLevelObj* level = MediaLevel(m_level);
    if (!level || !level->GetMediaSequenceUnderSeq(m_frame, 1))
        return QPixmap();
    return DS_MediaThumbnailMgr::GetPixmap(level, m_frame, VS_RGBA::QColorToCOLORREF(colours.color(QPalette::Base)));
}

// The length test has to come first: front() and back() may not be called on an empty text, which
// also requires kMinNameLength to be at least 1. Spaces inside a name pass this far, at the ends
// they do not. ValidateKVOName() has the last word.
bool DS_DopeSheetGridItem::IsValidCellName(const QString& text)
{
    if (text.size() < kMinNameLength || text.size() > kMaxNameLength)
        return false;
    if (text.front().isSpace() || text.back().isSpace())
        return false;
    if (!NameCharacters().match(text).hasMatch())
        return false;
    return ValidateKVOName(UT_String(text));
}

// Returns null for cells without an editable name, such as wave sound and media. A drawing level
// gets an editor even on an empty frame, starting with no text. The viewport is the editor's
// parent and deletes it at the latest with itself.
QWidget* DS_DopeSheetGridItem::createEditor()
{
    QString text;
    const AS_DopeSheetLevelObj* level = Level(m_level);
    if (!level)
        return nullptr;
    if (level->GetLevelType() == kVectorDrawingLevel || level->GetLevelType() == kBitmapDrawingLevel) {
        text = GetEditableDrawingText().ToQString();
    } else if (level->GetLevelType() == kSoundLevel && SoundLevel(m_level)->GetSoundCellType(m_frame) == 0) {
        text = GetEditableSoundText().ToQString();
    } else {
        return nullptr;
    }
    auto* editor = new GUT_LineEdit(text, m_grid->viewport(), "cell editor");
    // Anchored both ends; the length is left to the check on accepting, so
    // that a name can be typed through its first character.
    const QRegularExpression typing(QStringLiteral("\\A[^.*/\\\\<>:?\"|]{0,%1}\\z").arg(kMaxNameLength));
    // The pattern repeats the character set of NameCharacters(), so a change to one belongs in
    // both. The validator is a child of the editor and is deleted with it.
    editor->setValidator(new QRegularExpressionValidator(typing, editor));
    editor->setMaxLength(kMaxNameLength);
    return editor;
}

void DS_DopeSheetGridItem::setContentFromEditor(QWidget* editor)
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (m_renaming || !line)
        return;
    // An untouched name is no rename, and a name that cannot be used is
    // refused.
    if (!line->isModified() || !IsValidCellName(line->text()))
        return;
    // While the notice runs, whatever it sets off may lead back here; the flag makes such a second
    // call return at once, so one edit gives one rename.
    m_renaming = true;
    const bool renameExposure = PL_Keyboard::Flags(true).IsRenameExposureKeyPressed();
    m_grid->WQGRenameCell(UT_String(line->text()), renameExposure);
    m_renaming = false;
}

// The point must be in content coordinates, like the rectangle from frameCellGeometry(). Only the
// last frame of a run qualifies: for drawings 1, 1, 2 with nothing after them, that is frames 1
// and 2 but not 0.
bool DS_DopeSheetGridItem::IsDragExposureZone(const QPoint& point, int frame, int level) const
{
    // right() is the last pixel inside the cell, hence the - 1: a zone 6 wide in a cell ending at
    // 99 covers 94 to 99.
    const QRect cell = m_grid->frameCellGeometry(frame, level);
    // Frames run along the columns: the run ends at a cell's right edge.
    const QRect zone(cell.right() - (kDragExposureZone - 1), cell.top(), kDragExposureZone, cell.height());
    if (!zone.contains(point))
        return false;
    AS_DopeSheetDrawingObj* drawing = DrawingAt(frame, level);
    if (!drawing)
        return false;
    AS_DopeSheetDrawingObj* next = DrawingAt(frame + 1, level);
    return !next || next->GetNameSuffix() != drawing->GetNameSuffix();
}

// Walks back while the name stays the same: for drawings 1, 1, 2, 2, 2, frame 4 gives 2. An empty
// frame ends the run, and a start on an empty frame returns that frame itself.
int DS_DopeSheetGridItem::GetStartOfGroup(int frame, int level) const
{
    AS_DopeSheetDrawingObj* drawing = DrawingAt(frame, level);
    if (!drawing)
        return frame;
    int first = frame;
    while (first > 0) {
        AS_DopeSheetDrawingObj* previous = DrawingAt(first - 1, level);
        if (!previous || previous->GetNameSuffix() != drawing->GetNameSuffix())
            break;
        --first;
    }
    return first;
}

// Selects the whole sound that covers the frame. Where there is no wave sound the selection stays
// as it was.
void DS_DopeSheetGridItem::SelectSoundAt(int frame, int level)
{
    const AS_SoundLevel* sound = SoundLevel(level);
    int32_t first = 0;
    int32_t last = 0;
    if (!sound || sound->GetSoundCellType(frame) != 1 || !sound->GetSoundRangeAt(frame, first, last))
        return;
    m_grid->selectCells(first, level, last, level);
}

// Selects part of a sound, up to or from a given frame. For a sound on frames 10 to 20, from = 15
// selects 10 to 15, while from = -1 with to = 15 selects 15 to 20. A `from` of 0 or more takes
// precedence, and `to` is then ignored.
void DS_DopeSheetGridItem::SelectSoundAt(int from, int to, int level)
{
    const AS_SoundLevel* sound = SoundLevel(level);
    int32_t first = 0;
    int32_t last = 0;
    if (!sound)
        return;
    if (from >= 0) {
        if (sound->GetSoundRangeAt(from, first, last))
            m_grid->selectCells(first, level, from, level);
    } else if (to >= 0 && sound->GetSoundRangeAt(to, first, last)) {
        m_grid->selectCells(to, level, last, level);
    }
}
