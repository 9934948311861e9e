#pragma once

#include "UT_String.h"

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>

class AS_DopeSheetDrawingObj;
class AS_DopeSheetLevelObj;
class AS_DrawingLevelObj;
class AS_MediaLinkLevelObj;
class AS_SoundLevel;
class CDopeSheetObj;
class DS_DopeSheetGrid;
class QLineEdit;
class QPainter;
class QPalette;
class QWidget;

// The one cell object of the exposure grid. The grid points it at whichever
// cell it paints, measures or edits; everything it shows is read from the
// current scene at that moment: a drawing's thumbnail, a sound's waveform
// or mouth shape, a media link's frame, with their marks.
class DS_DopeSheetGridItem
{
public:
    // The longest name a drawing or a mouth cell may take: names become
    // file names.
    static constexpr int kMinNameLength = 2;
    static constexpr int kMaxNameLength = 20;
    // The texts longer than this show a "name too long" note.
    static constexpr int kLongName = 200;
    // The width of the zone at a run's end where an exposure is dragged.
    static constexpr int kDragExposureZone = 4;

    explicit DS_DopeSheetGridItem(DS_DopeSheetGrid* grid);
    virtual ~DS_DopeSheetGridItem();

    void SetCell(int frame, int level)
    {
        m_frame = frame;
        m_level = level;
    }
    int frame() const { return m_frame; }
    int level() const { return m_level; }

    virtual QSize sizeHint() const;
    virtual void paint(QPainter* painter, const QPalette& colours, const QRect& rect, bool selected);
    // A line edit for drawing cells and mouth cells, null for the others.
    virtual QWidget* createEditor();
    // Offers the editor's text as the cell's new name (grid notice 2) when
    // it is a name that can be used.
    virtual void setContentFromEditor(QWidget* editor);
    // Whether the text can name a drawing or a mouth cell.
    static bool IsValidCellName(const QString& text);

    // The point (content coordinates) lies on the end of a drawing run.
    bool IsDragExposureZone(const QPoint& point, int frame, int level) const;
    int GetStartOfGroup(int frame, int level) const;
    void SelectSoundAt(int frame, int level);
    void SelectSoundAt(int from, int to, int level);

    // Texts and pictures of the cell the object points at.
    UT_String GetDrawingText() const;
    UT_String GetEditableDrawingText() const;
    QPixmap GetDrawingPixmap() const;
    UT_String GetSoundText() const;
    UT_String GetLipSyncSoundText() const;
    UT_String GetWaveSoundText() const;
    UT_String GetEditableSoundText() const;
    QPixmap GetSoundPixmap(const QPalette& colours, bool selected) const;
    QPixmap GetLipSyncSoundPixmap() const;
    QPixmap GetWaveSoundPixmap(const QPalette& colours, bool selected) const;
    UT_String GetMediaText() const;
    QPixmap GetMediaPixmap(const QPalette& colours) const;
    // The letter of a mouth value: A to G for 1 to 7, X for any other.
    static QChar MouthLetter(int value);

protected:
    void PaintDrawingLevel(QPainter& painter, const QRect& content, const QRect& inner);
    void PaintSoundLevel(
        QPainter& painter, const QRect& content, const QRect& inner, const QPalette& colours, bool selected);
    void PaintMediaLevel(QPainter& painter, const QRect& content, const QRect& inner, const QPalette& colours);
    void DrawText(QPainter& painter, const QRect& rect, const QString& text, bool locked, bool annotated);
    static void DrawPixmap(QPainter& painter, const QRect& target, const QPixmap& pixmap, const QRect& source);

private:
    static CDopeSheetObj* Scene();
    AS_DopeSheetLevelObj* Level(int level) const;
    AS_DrawingLevelObj* DrawingLevel(int level) const;
    AS_SoundLevel* SoundLevel(int level) const;
    AS_MediaLinkLevelObj* MediaLevel(int level) const;
    AS_DopeSheetDrawingObj* DrawingAt(int frame, int level) const;
    QRect TextStrip(const QRect& content) const;

    QPixmap m_keyFrame;
    QPixmap m_keyFrameExt;
    QPixmap m_lock;
    QPixmap m_annotation;
    DS_DopeSheetGrid* m_grid;
    bool m_drawText = false;
    bool m_renaming = false;
    int m_frame = 0;
    int m_level = 0;
};
