#pragma once

#include "RM_CursorManagerInterface.h"

#include <QCursor>

#include <map>
#include <memory>
#include <string>

// The cursor table: each cursor number is a system shape or an image of
// "cursors/macos/" with its hot spot. The table is built on first use; image
// cursors are made the first time they are shown and kept for the run.
class RM_CursorManager : public RM_CursorManagerInterface
{
public:
    struct CursorDef
    {
        // Empty for a system cursor.
        std::string m_fileName;
        int m_hotX = -1;
        int m_hotY = -1;
        std::unique_ptr<QCursor> m_cursor;
    };

    // The one manager, installed as the interface's instance.
    static RM_CursorManager* GetInstance();

    ~RM_CursorManager() override;

    void ChangeCursor(Cursor cursor, const PL_Window& window) override;
    void ChangeCursor(Cursor cursor, QWidget* widget) override;
    std::unique_ptr<GUT_WaitCursorInterface> SetWaitCursor() override;

    // The cursor of a number, made if needed; null for none.
    const QCursor* GetCursor(Cursor cursor);

private:
    RM_CursorManager();
    void BuildTable();

    bool m_built = false;
    std::map<int, CursorDef> m_cursors;
};
