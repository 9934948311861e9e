/*
 * Drives the library's text tool with Qt events and lets tests read what came of them. The mouse,
 * key and input method helpers send to the view, and the outcome is read from the drawing, the
 * tool, its text access and the undo manager. The constructor ties the manager to the application
 * object and the destructor unties it, so both ends must stay in step. Access depends on Tool, and
 * Text on TopLayer and TextOf.
 */
#pragma once

#include "DT_TestWorld.h"
#include "DT_TextAccess.h"
#include "DT_TextTool.h"
#include "DT_ToolContext.h"
#include "FUI_FontPropObservable.h"
#include "GR_TextLayer.h"
#include "GR_TextNode.h"
#include "VS_Matrix.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <string>

// The drawing tool manager of DT_ManagerTest with the library's own text
// tool chosen, current for the application, over the test drawing view.
class DT_TextTest : public DT_ManagerTest
{
protected:
    DT_TextTest()
        : DT_ManagerTest({}, {DT_DrawingToolManager::kTextTool})
    {
        m_application.m_toolManager = m_manager.get();
        // Ten drawing units a pixel, the origin in the middle of the view.
        m_view->GetGrOps()->SetProjectionMatrix(VS_Matrix::CreateScale(VS_Vector(0.001f, 0.001f, 1.0f)));
        m_manager->SelectTool(DT_DrawingToolManager::kTextTool);
        // The clipboard belongs to the whole application, so text copied by an earlier test would
        // otherwise still be there to paste.
        QGuiApplication::clipboard()->clear();
    }
    ~DT_TextTest() override
    {
        // This body runs before the base class is torn down, so the manager and the view still
        // exist while the tool resets itself.
        if (m_manager && m_manager->GetDrawingTool())
            m_manager->GetDrawingTool()->ResetTool();
        m_application.m_toolManager = nullptr;
    }

    // The cast to a reference throws std::bad_cast when the current tool is of another type, so a
    // test can't go on with the wrong tool.
    DT_TextTool& Tool() { return dynamic_cast<DT_TextTool&>(*m_manager->GetDrawingTool()); }
    DT_TextAccess& Access() { return *Tool().GetTextAccess(); }
    UT_UndoRedoManager& Undo() { return *m_set.GetUndoRedoManager(); }
    // Null when the frame has no cell or holds something other than a vector drawing, which is how
    // a test sees that a cell is still empty.
    GR_VectorDrawingObj* Drawing(unsigned frame = 0)
    {
        AS_DopeSheetDrawingObj* cell = Level(kInk).GetDrawing(frame);
        return cell ? dynamic_cast<GR_VectorDrawingObj*>(cell->GetDrawingObj()) : nullptr;
    }
    int TextCount(unsigned frame = 0)
    {
        int count = 0;
        for (GR_TextNode* node = Drawing(frame) ? Drawing(frame)->GetBottomTextNode() : nullptr; node;
             node = node->GetNextTextNode())
            ++count;
        return count;
    }
    GR_TextLayer* TopLayer(unsigned frame = 0)
    {
        GR_TextNode* node = Drawing(frame) ? Drawing(frame)->GetTopTextNode() : nullptr;
        return node ? node->m_textLayer : nullptr;
    }
    // Every character of the layer, line ends as 13.
    static std::u16string TextOf(const GR_TextLayer* layer)
    {
        // The marker keeps a missing layer apart from an empty one, which gives an empty string.
        if (!layer)
            return u"<none>";
        const GR_TextLayer::TextCursor cursor = layer->getTraversalCursor();
        std::u16string text;
        unsigned short c = 0;
        // Each turn adds one UTF-16 unit, so a character outside the basic plane takes two turns.
        for (int k = 0; k < cursor.getCharCnt() && cursor.getCharacter(unsigned(k), c); ++k)
            text += char16_t(c);
        return text;
    }
    std::u16string Text() { return TextOf(TopLayer()); }

    // Device points of the test view.
    void Press(QPoint p) { QTest::mousePress(m_view.get(), Qt::LeftButton, {}, p); }
    void Release(QPoint p) { QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, p); }
    void Click(QPoint p)
    {
        Press(p);
        Release(p);
    }
    // As the platform delivers one: press, release, double click, release.
    void DoubleClick(QPoint p)
    {
        Click(p);
        QTest::mouseDClick(m_view.get(), Qt::LeftButton, {}, p);
        Release(p);
    }
    void Drag(QPoint from, QPoint to)
    {
        Press(from);
        // A single move goes straight to the end point, with the left button given as held and no
        // button as changed.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), m_view->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
            Qt::NoModifier);
        QCoreApplication::sendEvent(m_view.get(), &move);
        Release(to);
    }
    void Type(const char* text) { QTest::keyClicks(m_view.get(), QString::fromUtf8(text)); }
    // A key with the text the keyboard gives it.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QString text;
        // Control is tested before Shift: Ctrl+C gives code 3 (C is two after A, plus 1), Shift+A
        // gives "A" and A alone gives "a". Keys not named here send an empty text.
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            text = (modifiers & Qt::ControlModifier) ? QString(QChar(char16_t(key - Qt::Key_A + 1)))
                : (modifiers & Qt::ShiftModifier)    ? QString(QChar(char16_t(key)))
                                                     : QString(QChar(char16_t(key - Qt::Key_A + 'a')));
        else if (key == Qt::Key_Tab)
            text = QStringLiteral("\t");
        else if (key == Qt::Key_Return || key == Qt::Key_Enter)
            text = QStringLiteral("\r");
        else if (key == Qt::Key_Backspace)
            text = QStringLiteral("\b");
        else if (key == Qt::Key_Delete)
            text = QString(QChar(0x7f));
        else if (key == Qt::Key_Escape)
            text = QString(QChar(0x1b));
        QTest::sendKeyEvent(QTest::Click, m_view.get(), key, text, modifiers);
    }
    // Text as an input method commits it.
    void Commit(const QString& text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(m_view.get(), &event);
    }
    GR_Point2d Model(QPoint p)
    {
        GR_Point2d model;
        m_view->GetGrOps()->DeviceToModel(UT_Point(p.x(), p.y()), model);
        return model;
    }
    QPoint Device(const GR_Point2d& p)
    {
        UT_Point device;
        m_view->GetGrOps()->ModelToDevice(p, device);
        // QPoint holds whole pixels, so at ten units a pixel a drawing point is met only roughly.
        return QPoint(device.x, device.y);
    }
};
