#pragma once

// moc cannot parse the standard headers the drop mode pulls in.
#ifndef Q_MOC_RUN
#include "DD_DropReceiver.h"
#include "DS_WebQuibGridObservable.h"
#endif

#include <QAbstractScrollArea>
#include <QPointer>
#include <QRect>

#include <memory>
#include <vector>

class CThumbnailDrawingMgr;
class DS_DopeSheetGridItem;
class GUT_RenameLineEdit;
class QMenu;
class QTimer;
class UI_Accelerators;
class VYX_Style;

// The exposure grid: one column per frame of the current scene and one row
// per element the exposure sheet shows (visibility group 3 of the scene's
// composition order). Only the visible cells are painted, each by the one
// shared cell object. The grid never changes the model: it reports gestures
// as grid notices, and the dope-sheet controller fills it from the model.
//
// Cells are addressed by frame (column) and level (row) throughout.
class DS_DopeSheetGrid : public QAbstractScrollArea, public DS_WebQuibGridObservable, public DD_DropReceiver
{
    Q_OBJECT

public:
    static constexpr int kAutoScrollMargin = 10;
    static constexpr int kAutoScrollInterval = 100;
    static constexpr int kTextHeight = 20;
    static constexpr int kMinColumnWidth = 40;

    DS_DopeSheetGrid(int frames, int levels, CThumbnailDrawingMgr* thumbnails, QWidget* parent, const char* name);
    ~DS_DopeSheetGrid() override;

    // The actions the grid's menus name; without them the menus are not
    // built. Set before grids are made.
    static void SetMenuActions(const UI_Accelerators* actions);

    int numFrames() const { return int(m_columnWidths.size()); }
    void setNumFrames(int frames);
    int numLevels() const { return int(m_rowHeights.size()); }
    void setNumLevels(int levels);
    int currentFrame() const { return m_currentFrame; }
    int currentLevel() const { return m_currentLevel; }
    // (-1, -1) leaves the grid without a current cell.
    void setCurrentCell(int frame, int level);

    // In content coordinates; -1 outside the cells.
    int frameAt(int x, int y) const;
    int levelAt(int x, int y) const;
    // The cell's rectangle in content coordinates.
    virtual QRect frameCellGeometry(int frame, int level) const;
    // The content rectangle of what the viewport shows.
    QRect visibleContents() const;
    void ensureCellVisible(int frame, int level);

    void selectCells(int frame0, int level0, int frame1, int level1);
    void selectLevel(int level);
    void clearSelection();
    bool isSelected(int frame, int level) const;
    // With `full`, only when every frame of the level is selected.
    bool isLevelSelected(int level, bool full) const;
    bool hasSelection() const { return m_hasSelection; }
    // The bounding box of the selection and the current cell.
    void GetCellRange(int& firstFrame, int& firstLevel, int& lastFrame, int& lastLevel) const;
    // Rows and columns at the visible area's corners, the last ones past the
    // end.
    void GetVisibleCellRange(int& topRow, int& leftColumn, int& bottomRow, int& rightColumn) const;
    void GetVisibleFrameCellRange(int& firstFrame, int& firstLevel, int& lastFrame, int& lastLevel) const;
    // The visible move from -> to of an element as composition-order
    // indices; to = -1 when the element would leave its parent's children.
    static void GetAbsoluteColumnIndexForMove(int& from, int& to);

    // The shared cell object, pointed at the cell.
    DS_DopeSheetGridItem* item(int frame, int level) const;

    int columnWidth(int frame) const;
    void setColumnWidth(int frame, int width);
    int rowHeight(int level) const;
    void setRowHeight(int level, int height);
    // The height the size rules give the row.
    int RowHeightFor(int level) const;
    void AdjustAllRows();
    void AdjustAllCols();

    // In-place editing of a cell's name.
    bool editCell(int frame, int level);
    // Ends the edit; with `accept` the text is offered to the cell (which
    // refuses names that cannot be used).
    void endEdit(bool accept);
    bool isEditing() const { return m_editor != nullptr; }
    QWidget* cellWidget(int frame, int level) const;
    int editedFrame() const { return m_editFrame; }
    int editedLevel() const { return m_editLevel; }

    bool GetShowLevelName() const { return m_showLevelName; }
    void SetShowLevelName(bool show);
    bool GetShowTimingAsBar() const { return m_showTimingAsBar; }
    void SetShowTimingAsBar(bool show);
    bool GetShowThumbnail() const { return m_showThumbnail; }
    void SetShowThumbnail(bool show);
    bool GetShowNotes() const { return m_showNotes; }
    void SetShowNotes(bool show);
    bool GetShowText() const { return m_showText; }
    bool IsMediaLinkEnabled() const { return m_mediaLinkEnabled; }
    void EnableMediaLink(bool enable);
    CThumbnailDrawingMgr* GetThumbnailDrawingManager() const { return m_thumbnails; }
    QMenu* GetElementMenu() const { return m_elementMenu; }
    // The grid's skin style, null when its style is none.
    VYX_Style* SkinStyle() const;

    void SelectSoundAt(int frame, int level);
    void SelectSoundAt(int from, int to, int level);

    bool IsDragExposureActive() const { return m_dragExposure; }
    bool IsAutoScrolling() const;
    void DrawFocusRect();
    void DrawDragExposureRect();

Q_SIGNALS:
    void EditAnnotationRequested();

public Q_SLOTS:
    void StartAutoScroll();
    void StopAutoScroll();

protected Q_SLOTS:
    void columnWidthChanged(int column);
    void rowHeightChanged(int row);
    void columnIndexChanged(int section, int from, int to);
    void OnSelectionChanged();
    void OnDoubleClicked(int level, int frame, int button);
    void OnContentsMoving();
    void OnContextMenuRequested(int level, int frame, const QPoint& position);

protected:
    // The boundary of the grid's event handling: a failure of the model or of
    // an observer of the notices is reported, never passed to the toolkit.
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEmptyArea(QPainter& painter, const QRect& exposed);
    void paintFocus(QPainter& painter, const QRect& cell);

private:
    bool FilterEditorEvent(QObject* object, QEvent* event);
    QPoint ContentPos(const QPoint& viewportPos) const;
    QRect ToViewport(const QRect& content) const;
    int ContentWidth() const;
    int ContentHeight() const;
    void UpdateGeometry();
    void UpdateScrollBars();
    void MoveCurrent(int frame, int level, bool extend);
    void BeginDragExposure(int frame, int level);
    void UpdateDragExposure(const QPoint& contentPos);
    void EndDragExposure(bool report);
    QRect DragExposureRect() const;
    void LoadMenus();

    std::unique_ptr<DS_DopeSheetGridItem> m_item;
    CThumbnailDrawingMgr* m_thumbnails;

    bool m_showLevelName = true;
    bool m_showTimingAsBar = true;
    bool m_showThumbnail = true;
    bool m_showNotes = true;
    bool m_mediaLinkEnabled = true;
    bool m_showText;

    std::vector<int> m_columnWidths;
    std::vector<int> m_columnPos;
    std::vector<int> m_rowHeights;
    std::vector<int> m_rowPos;
    bool m_adjustingColumn = false;

    int m_currentFrame = -1;
    int m_currentLevel = -1;
    bool m_hasSelection = false;
    QRect m_selection; // x frames, y levels
    int m_anchorFrame = -1;
    int m_anchorLevel = -1;
    bool m_selecting = false;

    QPointer<QWidget> m_editor;
    int m_editFrame = -1;
    int m_editLevel = -1;
    bool m_endingEdit = false;

    bool m_dragExposure = false;
    int m_dragRunStart = 0;
    int m_dragLevel = 0;
    int m_dragPressX = 0;
    int m_dragPressedFrame = 0;
    int m_dragEndFrame = 0;
    QRect m_rubber;

    QTimer* m_autoScrollTimer;
    bool m_autoScrollHorizontal = true;
    bool m_autoScrollVertical = true;

    QMenu* m_elementMenu = nullptr;
    std::vector<QMenu*> m_heldMenus;
    GUT_RenameLineEdit* m_renameLineEdit;

    int m_thumbnailRowHeight;
    int m_lastRowHeight;
};
