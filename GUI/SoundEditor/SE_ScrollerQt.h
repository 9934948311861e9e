#pragma once

#include "SE_View.h"

#include <QPixmap>
#include <QWidget>

#include <set>

class QScrollBar;
class QTimer;
class SE_SoundLevelEditorDlg;

// The widget that hosts one tree of sound-editor views and is its root
// (view id -1). It paints the tree into an off-screen pixmap that survives
// between paints, so that an incremental paint only lets the views redraw
// what they track (the playback pointers) over the previous picture; keeps
// its pane's scroll bar in step with the installed view's image; and runs
// the 10 ms pulse by which drags and scrubbing follow the mouse.
class SE_ScrollerQt : public QWidget, public SE_ScrollerInterf
{
    Q_OBJECT

public:
    SE_ScrollerQt(QWidget* parent, const char* name);
    ~SE_ScrollerQt() override;

    // Lets forms name the class "SE_ScrollerQt".
    static void RegisterFormClass();

    // The dialog connects the scroll bar's value change to OnHScroll.
    void Init(SE_SoundLevelEditorDlg* controller, QScrollBar* scrollBar);
    SE_SoundLevelEditorDlg* GetController() const { return m_controller; }
    QScrollBar* GetScrollBar() const { return m_scrollBar; }
    bool HasPulse() const { return m_pulseTimer != nullptr; }

    void InstallView(SE_View* view) override;
    void EnableScroller(bool enable) override;
    void NotifySubChange(SE_View* view) override;

    void Refresh(bool full) override;
    void ChangeCursor(int32_t cursor) override;
    bool GetCursorPosition(UT_Point& point) override;
    bool GetGraphicContext(PL_DeviceContext& dc) override;
    void ReleaseGraphicContext(PL_DeviceContext& dc) override;
    using SE_View::StartPulse;
    using SE_View::StopPulse;
    void StartPulse(SE_View* view) override;
    void StopPulse(SE_View* view) override;

    void SetVisible(bool visible) override;
    void SetActive(bool active) override;
    void SetEnable(bool enable) override;

public Q_SLOTS:
    void OnHScroll(int value);
    void Pulse();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QScrollBar* m_scrollBar = nullptr;
    std::set<SE_View*> m_pulseViews;
    QTimer* m_pulseTimer = nullptr;
    SE_SoundLevelEditorDlg* m_controller = nullptr;
    int32_t m_paintedWidth = -1;
    UT_Point m_paintedImagePosition {-1, -1};
    QPixmap m_bitmap;
    bool m_fullRepaintWanted = false;
};
