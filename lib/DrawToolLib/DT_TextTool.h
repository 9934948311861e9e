#pragma once

#include "CDrawTool.h"
#include "GR_Point2d.h"

#include <QObject>

#include <cstdint>

class DT_OverlayWindow;
class QTimer;
class DT_TextAccess;

// The text tool: a click or a drag in the drawing view creates a text
// object, typing goes into it with a blinking caret, its width handle makes
// it a fixed-width block, its border moves it, and a drag over its text
// selects. Every change goes through the text access of the vector context.
// The blink timer is connected by member pointer: the tool needs no
// meta-object of its own.
class DT_TextTool : public QObject, public CDrawTool
{
public:
    enum State : int32_t
    {
        kIdle = 0,
        kTyping = 1,
        kDraggingHandle = 2,
        kNewBox = 3,
        kSelectingText = 4,
        kMoving = 5,
    };

    // Distances, in drawing units, within which a press takes the width
    // handle or the border; the narrowest block a drag makes.
    static constexpr double kHandleZone = 40.0;
    static constexpr double kBorderZone = 20.0;
    static constexpr double kMinimumWidth = 100.0;

    explicit DT_TextTool(DT_ToolContext& context);
    ~DT_TextTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnLButtonDblClk(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures, unsigned count) override;
    // The manager hands keys on with their text while the tool holds the
    // keyboard; the two-argument form passes an empty text.
    bool OnKeyDown(PL_Keyboard::Key key, bool autoRepeat) override;
    virtual bool OnKeyDown(PL_Keyboard::Key key, bool autoRepeat, const UT_String& text);
    void ResetTool() override;
    void Draw(CGraphicOps& ops) override;
    RM_CursorManagerInterface::Cursor GetCursor(const UT_Point& point) override;
    void SetFontProperties(const OB_FontPropUpdateData& data) override;
    void SetPenStyle(const CPenStyle& pen, const OB_PenStyleUpdateData& data) const override;
    bool IsSupportingFeature(Feature feature) const override;
    bool SelectionExist() const override;
    void SetEmptySelection() override;
    bool SelectAll() override;
    bool StoreSelection(CPersistentStore& store) override;
    bool RestoreSelection(CPersistentStore& store) override;

    // Whether the user is typing into a text layer now (what the manager
    // asks before it lets other shortcuts through).
    virtual bool IsTyping() const { return isTyping(); }
    bool isTyping() const { return m_state == kTyping; }
    State GetState() const { return m_state; }
    void StartTyping();
    void StopTyping();
    void DrawTextCursor(DT_OverlayWindow& window);
    bool PointIsOnHandle(const GR_Point2d& p) const;
    bool PointIsOnBorder(const GR_Point2d& p) const;
    DT_TextAccess* GetTextAccess() const { return m_textAccess; }
    const QTimer& GetBlinkTimer() const { return *m_blinkTimer; }
    bool GetCaretPhase() const { return m_caretPhase; }

public Q_SLOTS:
    void OnBlinkTimeout();

private:
    void Bind();
    GR_Point2d ToModel(const UT_Point& point) const;
    void RefreshCorners();
    void Redraw();
    void Invalidate();
    // Draws the caret now and starts the blink over.
    void BlinkNow();
    void StartNewBox(const GR_Point2d& p);

    State m_state = kIdle;
    DT_TextAccess* m_textAccess = nullptr;
    GR_Point2d m_corners[4];
    GR_Point2d m_anchor;
    GR_Point2d m_dragPoint;
    GR_Point2d m_lastPoint;
    // A child of the tool.
    QTimer* m_blinkTimer;
    bool m_caretPhase = true;
    bool m_afterDoubleClick = false;
};
