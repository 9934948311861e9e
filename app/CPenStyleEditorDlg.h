#pragma once

#include "CPenStyleEditorIntr.h"
#include "GR_PenStyleObserverInterface.h"
#include "GUT_PropertyPanel.h"

#include <QPointer>
#include <QString>

#include <memory>

class CAnimationSetObj;
class CPenStyle;
class CPenStyleList;
class QLineEdit;
class QSlider;
class UT_UndoRedoManager;

// The brush-size panel: edits the current pen's maximum size and smoothness
// with a slider and a number field each, beside a preview of the pen. It
// follows every pen notice. Typed changes make one undo entry each; a
// slider drag makes exactly one, whose undo returns to the pen before the
// drag.
class CPenStyleEditorDlg : public GUT_PropertyPanel, public CPenStyleEditorIntr, public GR_PenStyleObserverInterface
{
    Q_OBJECT

public:
    // Where a slider drag stands.
    enum EditState : int
    {
        kIdle = 0,
        kFirstStep = 1,
        kLaterSteps = 2,
        kReleased = 3,
    };

    CPenStyleEditorDlg(QWidget* parent, const char* name);
    ~CPenStyleEditorDlg() override;

    // Loads the panel's form when the panel does not already hold its
    // widgets, finds them and connects them.
    void FinishCreate() override;
    void SetWorkingDoc(KVODocument* document) override;
    // The pen list and undo history of `set`; none for null.
    void SetWorkingSet(CAnimationSetObj* set);
    void Refresh() override;

    void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data) override;
    void OnAddCommandExecute(const CPenStyle& pen, int position) override;
    void OnDeleteCommandExecute(int position) override;

    const CPenStyle& WorkingPen() const { return *m_workingPen; }
    int CurrentPosition() const { return m_currentPos; }
    bool IsLocked() const { return m_locked; }
    int GetEditState() const { return m_editState; }

    // The form classes of the pen panels, for the form loader; the
    // application calls this once at start-up.
    static void RegisterFormClasses();

public Q_SLOTS:
    void EndMinSliderEdit();
    void EndMaxSliderEdit();
    void EndSmoothSliderEdit();
    void OnMinSliderEdit(int value);
    void OnMaxSliderEdit(int value);
    void OnSmoothSliderEdit(int value);
    void OnMinEdit(QString text);
    void OnMaxEdit(QString text);
    void OnSmoothEdit(QString text);
    void OnSelChange();
    void OnNewPen();
    void OnDeletePen();

private:
    void ChangeMin(int value);
    void ChangeMax(int value);
    void ChangeCurrentPos();
    void RefreshUI();
    void Notify();
    void TakePresetAtCurrentPos();
    void DoEditWithCommand(bool fromSlider, bool sliderReleased);

    CPenStyleList* m_penList = nullptr;
    std::unique_ptr<CPenStyle> m_workingPen;
    int m_currentPos = 0;
    bool m_locked = false;
    int m_editState = kIdle;
    QPointer<QSlider> m_maxSlider;
    QPointer<QSlider> m_smoothSlider;
    QPointer<QLineEdit> m_maxLineEdit;
    QPointer<QLineEdit> m_smoothLineEdit;
    QPointer<QWidget> m_preview;
    UT_UndoRedoManager* m_undoManager = nullptr;
    bool m_observing = false;
};
