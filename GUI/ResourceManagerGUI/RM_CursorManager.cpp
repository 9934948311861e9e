/*
 * Turns cursor numbers into Qt cursors and sets them on widgets. Two constant tables are merged
 * into one map, and both ChangeCursor overloads end in GetCursor, which looks a number up there
 * and fills in a missing image cursor. The map keeps ownership, so callers only borrow a pointer.
 * A number without an entry leaves the widget's cursor as it is.
 */
#include "RM_CursorManager.h"

#include "GUT_WaitCursor.h"
#include "PL_Window.h"
#include "RM_GuiResource.h"

#include <QWidget>

namespace {

struct ImageRow
{
    int number;
    const char* file;
    int hotX;
    int hotY;
};

// Number 10 is in neither table, so GetCursor gives null for it. A number must not appear in both:
// the system shape would already fill the entry and the image would not be loaded.
constexpr ImageRow kImageCursors[] = {
    {2, "select.png", 1, 1},
    {3, "drag.png", 7, 7},
    {4, "drag_copy.png", 7, 7},
    {5, "rotate_c.png", 4, 7},
    {11, "handclose.png", 7, 6},
    {12, "handopen.png", 8, 8},
    {13, "rectangl.png", 6, 7},
    {14, "line.png", 7, 7},
    {16, "ellipse.png", 6, 6},
    {17, "cutter.png", 1, 11},
    {18, "stroke.png", 8, 7},
    {19, "poly_drag.png", 1, 1},
    {20, "poly_end.png", 4, 1},
    {21, "poly_snap.png", 4, 1},
    {22, "poly_del.png", 4, 1},
    {23, "poly_add.png", 4, 1},
    {24, "poly.png", 4, 1},
    {25, "pick_col.png", 1, 14},
    {26, "paint_un.png", 3, 3},
    {27, "persp.png", 0, 0},
    {28, "pers_rst.png", 0, 0},
    {29, "pers_act.png", 2, 1},
    {30, "persp_on.png", 0, 0},
    {31, "paint_cu.png", 12, 14},
    {32, "auto_paint.png", 11, 14},
    {33, "auto_unpaint.png", 12, 15},
    {34, "unpaint.png", 12, 14},
    {35, "contour.png", 2, 1},
    {36, "contour_action.png", 2, 1},
    {37, "contour_reset.png", 2, 1},
    {38, "handle_close.png", 2, 1},
    {39, "contour_break.png", 2, 1},
    {40, "handle_open.png", 2, 1},
    {41, "contour_plus.png", 2, 1},
    {42, "contour_on.png", 2, 1},
    {43, "zoomout.png", 6, 6},
    {44, "zoomin.png", 6, 6},
    {45, "rotate.png", 7, 8},
    {46, "eraser.png", 4, 14},
    {47, "ink_curs.png", 0, 0},
    {48, "select_lasso.png", 3, 14},
    {49, "AddKeyPoint.png", 8, 7},
    {50, "add_control_point.png", 8, 7},
    {51, "resize0.png", 8, 7},
    {52, "resize15.png", 7, 7},
    {53, "resize30.png", 8, 7},
    {54, "resize45.png", 7, 7},
    {55, "resize60.png", 8, 7},
    {56, "resize75.png", 7, 7},
    {57, "resize90.png", 7, 7},
    {58, "resizem15.png", 8, 5},
    {59, "resizem30.png", 8, 8},
    {60, "resizem45.png", 7, 7},
    {61, "resizem60.png", 8, 7},
    {62, "resizem75.png", 7, 7},
    {63, "tl_left_right.png", 9, 8},
    {64, "fe_add_control_point.png", 0, 0},
    {65, "fe_delete_control_point.png", 0, 0},
    {66, "text_add.png", 8, 8},
    {67, "text_edit.png", 8, 8},
};

constexpr std::pair<int, Qt::CursorShape> kSystemCursors[] = {
    {1, Qt::ArrowCursor},
    {6, Qt::SizeFDiagCursor},
    {7, Qt::SizeHorCursor},
    {8, Qt::SizeBDiagCursor},
    {9, Qt::SizeVerCursor},
    {15, Qt::CrossCursor},
    {68, Qt::PointingHandCursor},
};

} // namespace

RM_CursorManager* RM_CursorManager::GetInstance()
{
    // Kept to the end of the run: its cursors must not outlive the toolkit.
    static RM_CursorManager* s_instance = new RM_CursorManager;
    return s_instance;
}

RM_CursorManager::RM_CursorManager()
{
    m_instance = this;
}

// Clears the shared pointer only while it still points here, so another manager installed since
// then stays in place.
RM_CursorManager::~RM_CursorManager()
{
    if (m_instance == this)
        m_instance = nullptr;
}

// Clearing the map destroys the cursors behind pointers GetCursor has returned, so this must run
// only while m_built is false.
void RM_CursorManager::BuildTable()
{
    m_cursors.clear();
    for (const auto& [number, shape] : kSystemCursors)
        m_cursors[number].m_cursor = std::make_unique<QCursor>(shape);
    for (const ImageRow& row : kImageCursors) {
        CursorDef& def = m_cursors[row.number];
        def.m_fileName = row.file;
        def.m_hotX = row.hotX;
        def.m_hotY = row.hotY;
    }
    m_built = true;
}

// The pointer stays valid while the entry exists, since adding to a std::map does not move its
// elements.
const QCursor* RM_CursorManager::GetCursor(Cursor cursor)
{
    if (!m_built)
        BuildTable();
    const auto it = m_cursors.find(cursor);
    if (cursor == kUnchanged || it == m_cursors.end())
        return nullptr;
    CursorDef& def = it->second;
    // The first request for 17 loads "cutter.png" with hot spot 1, 11; a second finds m_cursor set
    // and returns the same object.
    if (!def.m_cursor)
        def.m_cursor = std::make_unique<QCursor>(
            RM_GuiResource::RM_LoadCursor(UT_String(def.m_fileName.c_str()), def.m_hotX, def.m_hotY));
    return def.m_cursor.get();
}

void RM_CursorManager::ChangeCursor(Cursor cursor, QWidget* widget)
{
    const QCursor* made = GetCursor(cursor);
    // Qt keeps its own copy of the cursor, so the widget does not depend on the map.
    if (made && widget)
        widget->setCursor(*made);
}

void RM_CursorManager::ChangeCursor(Cursor cursor, const PL_Window& window)
{
    // Builds the table even for kUnchanged, which then has no further effect.
    if (!m_built)
        BuildTable();
    if (cursor != kUnchanged)
        ChangeCursor(cursor, window.GetQWidget());
}

// The caller owns the result; the cursor table takes no part.
std::unique_ptr<GUT_WaitCursorInterface> RM_CursorManager::SetWaitCursor()
{
    return std::make_unique<GUT_WaitCursor>();
}
