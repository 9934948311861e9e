#pragma once

#include <QFrame>

class KVOCanvasImplementation;
class KVOEditorEnvironment;
class VS_Canvas;

// The frame that shows one editor's canvas view: it holds the canvas widget
// and takes the editor's canvas from the current drawing framework, and
// gives both back when it lets the editor go.
// TODO(AppViews): the scroll bars, rulers, the editor's buttons and the drop
// target come with the editor views.
class CScrollDrawView : public QFrame
{
    Q_OBJECT

public:
    CScrollDrawView(QWidget* parent, const char* name);
    ~CScrollDrawView() override;

    // Shows the editor (none lets the current one go).
    void SetEnvironment(KVOEditorEnvironment* environment);
    KVOEditorEnvironment* GetEnvironment() const { return m_environment; }

    // True when the canvases are OpenGL widgets sharing one context; false
    // for the QPainter back end.
    static bool s_useOpenGL;

private:
    void Release();

    KVOEditorEnvironment* m_environment = nullptr;
    KVOCanvasImplementation* m_canvasWidget = nullptr;
    VS_Canvas* m_visual = nullptr;
};
