/*
 * Edits the size and smoothness of the current pen and adds presets to the project's list. Changes
 * in the sliders and fields go into a working copy, m_workingPen, which DoEditWithCommand() hands
 * to a command. Notices from the global pen observable go the other way: the current pen is copied
 * into the working pen, its place in the preset list is looked up, and the widgets are refreshed
 * with their signals blocked so that no refresh counts as an edit. FinishCreate() has to run
 * before the widgets respond, and SetWorkingSet() supplies the list and the undo history that the
 * commands use.
 */
#include "CPenStyleEditorDlg.h"

#include "AS_DopeSheetId.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CPenSizeListBox.h"
#include "CPenStyle.h"
#include "CPenStyleEditorView.h"
#include "CPenStyleList.h"
#include "EditPenListCommand.h"
#include "GR_PenStyleObservable.h"
#include "KVODocument.h"
#include "PenStyleCommand.h"
#include "RM_CoreResource.h"
#include "UI_DialogController.h"
#include "UI_WidgetFactory.h"
#include "UT_LoadString.h"
#include "UT_MakeUnique.h"
#include "UT_UndoRedoManager.h"

#include <QAbstractButton>
#include <QIntValidator>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The smallest maximum size the panel lets a pen have.
constexpr int kLeastMaximum = 5;

// A size field that lets a number be typed digit by digit ("1" on the way to
// "12") and shows the smallest size when editing ends below it.
class SizeValidator : public QIntValidator
{
public:
    using QIntValidator::QIntValidator;
    // QLineEdit calls this when editing ends on a text that is not acceptable. With a bottom of 5,
    // "3" and an empty text both become "5"; a number above the top is left alone.
    void fixup(QString& input) const override
    {
        bool ok = false;
        const int value = input.toInt(&ok);
        if (!ok || value < bottom())
            input = QString::number(bottom());
    }
};

// Gives a default id when there is no animation set or no current scene, so commands can be built
// in either case.
AS_DopeSheetId CurrentScene()
{
    const CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    const CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetId() : AS_DopeSheetId();
}

// Adapts a widget's constructor to the function the factory stores. The UTF-8 bytes live only
// until the constructor returns, so T must copy the name if it keeps it.
template <class T> QWidget* Make(QWidget* parent, const QString& name)
{
    return new T(parent, name.toUtf8().constData());
}

} // namespace

CPenStyleEditorDlg::CPenStyleEditorDlg(QWidget* parent, const char* name)
    : GUT_PropertyPanel(parent, name)
    , m_workingPen(std::make_unique<CPenStyle>())
{ }

CPenStyleEditorDlg::~CPenStyleEditorDlg()
{
    // The observable is global and would otherwise still hold this panel after its destruction.
    GR_GlobalPenStyleObservable.RemoveObserver(this);
}

void CPenStyleEditorDlg::RegisterFormClasses()
{
    // Has to be done before a form that uses these classes is loaded, since the loader finds them
    // by these names.
    UI_WidgetFactory::RegisterWidget(QStringLiteral("CPenStyleEditorDlg"), &Make<CPenStyleEditorDlg>);
    UI_WidgetFactory::RegisterWidget(QStringLiteral("CPenStyleEditorView"), &Make<CPenStyleEditorView>);
    UI_WidgetFactory::RegisterWidget(QStringLiteral("CPenSizeListBox"), &Make<CPenSizeListBox>);
}

void CPenStyleEditorDlg::FinishCreate()
{
    // The form is loaded only if the slider is not there yet, so a panel that already has its
    // widgets does not get a second set. If loading fails, the lookups below give null, which is
    // why each widget is tested before use.
    if (!findChild<QSlider*>(QStringLiteral("m_maxSlider"))) {
        QString error;
        const QString path = RM_CoreResource::RM_GetResourcePath(UT_String(u"forms/CPenStyleEditorDlg.ui")).ToQString();
        if (QWidget* form = UI_WidgetFactory::LoadForm(path, this, error)) {
            auto* layout = new QVBoxLayout(this);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(form);
        }
    }
    UI_DialogController::LoadToolTips(this);
    UI_DialogController::CorrectCustomFont(this);
    m_maxSlider = findChild<QSlider*>(QStringLiteral("m_maxSlider"));
    m_smoothSlider = findChild<QSlider*>(QStringLiteral("m_smoothSlider"));
    m_maxLineEdit = findChild<QLineEdit*>(QStringLiteral("m_maxLineEdit"));
    m_smoothLineEdit = findChild<QLineEdit*>(QStringLiteral("m_smoothLineEdit"));
    m_preview = findChild<QWidget*>(QStringLiteral("penStylePreview"));

    // Brings the working pen to a minimum of 5 and lifts a smaller maximum with it, before any
    // signal is connected; no command is run for it.
    ChangeMin(kLeastMaximum);
    if (m_maxLineEdit)
        m_maxLineEdit->setValidator(new SizeValidator(kLeastMaximum, int(CPenStyle::PRESSURE_MAX), m_maxLineEdit));
    if (m_smoothLineEdit)
        m_smoothLineEdit->setValidator(new QIntValidator(0, int(CPenStyle::SMOOTH_MAX), m_smoothLineEdit));
    if (m_maxSlider) {
        connect(m_maxSlider, &QSlider::sliderReleased, this, &CPenStyleEditorDlg::EndMaxSliderEdit);
        connect(m_maxSlider, &QSlider::valueChanged, this, &CPenStyleEditorDlg::OnMaxSliderEdit);
    }
    if (m_smoothSlider) {
        connect(m_smoothSlider, &QSlider::sliderReleased, this, &CPenStyleEditorDlg::EndSmoothSliderEdit);
        connect(m_smoothSlider, &QSlider::valueChanged, this, &CPenStyleEditorDlg::OnSmoothSliderEdit);
    }
    if (m_maxLineEdit)
        connect(m_maxLineEdit, &QLineEdit::textChanged, this, &CPenStyleEditorDlg::OnMaxEdit);
    if (m_smoothLineEdit)
        connect(m_smoothLineEdit, &QLineEdit::textChanged, this, &CPenStyleEditorDlg::OnSmoothEdit);
    if (auto* newPen = findChild<QAbstractButton*>(QStringLiteral("m_newPenButton")))
        connect(newPen, &QAbstractButton::clicked, this, &CPenStyleEditorDlg::OnNewPen, Qt::UniqueConnection);
    // The flag keeps a repeated call from registering the panel twice.
    if (!m_observing) {
        GR_GlobalPenStyleObservable.AddObserver(this);
        m_observing = true;
    }
}

void CPenStyleEditorDlg::SetWorkingDoc(KVODocument* document)
{
    SetWorkingSet(document ? document->GetAnimationSet() : nullptr);
}

void CPenStyleEditorDlg::SetWorkingSet(CAnimationSetObj* set)
{
    if (set) {
        // The history and list are set before OnSelChange(), because the notice it publishes leads
        // to a lookup in the list. Without a set both become null, and the other methods test for
        // that.
        m_undoManager = set->GetUndoRedoManager();
        m_penList = set->GetPenStyles();
        OnSelChange();
    } else {
        m_undoManager = nullptr;
        m_penList = nullptr;
    }
    update();
}

void CPenStyleEditorDlg::Refresh() { }

void CPenStyleEditorDlg::ChangeMax(int value)
{
    // A negative value is raised to 0, as the cast to unsigned would make it huge. With pressure
    // in use the minimum may not exceed the maximum: a minimum of 12 and a new maximum of 8 leave
    // both at 8. Without pressure the minimum stays as it is.
    m_workingPen->m_maxSize = uint32_t(std::max(value, 0));
    if (m_workingPen->m_usePressure && m_workingPen->m_maxSize < m_workingPen->m_minSize)
        m_workingPen->m_minSize = m_workingPen->m_maxSize;
}

void CPenStyleEditorDlg::ChangeMin(int value)
{
    m_workingPen->m_minSize = uint32_t(std::max(value, 0));
    // Here the maximum gives way, with or without pressure: a maximum of 8 and a new minimum of 12
    // leave both at 12.
    if (m_workingPen->m_maxSize < m_workingPen->m_minSize)
        m_workingPen->m_maxSize = m_workingPen->m_minSize;
}

// A text that is not a number reads as 0 and so counts as the least size, 5.
void CPenStyleEditorDlg::OnMaxEdit(QString text)
{
    // The validator lets texts through that could still become valid
    // ("1500" on the way to "150"): the pen never takes more than its limit.
    // A size below the least one ("1" on the way to "12") gives the pen the
    // least size while the text stays as typed; the field shows the least size
    // when editing ends (Return or leaving the field), which is no new change.
    const int value = std::clamp(text.toInt(), kLeastMaximum, int(CPenStyle::PRESSURE_MAX));
    if (int(m_workingPen->m_maxSize) == value)
        return;
    ChangeMax(value);
    DoEditWithCommand(false, false);
}

void CPenStyleEditorDlg::OnMinEdit(QString text)
{
    ChangeMin(text.toInt());
    DoEditWithCommand(false, false);
}

void CPenStyleEditorDlg::OnSmoothEdit(QString text)
{
    // An empty or unreadable text reads as 0, and a number still too large while being typed is
    // held at the limit.
    m_workingPen->m_smooth = uint32_t(std::clamp(text.toInt(), 0, int(CPenStyle::SMOOTH_MAX)));
    DoEditWithCommand(false, false);
}

void CPenStyleEditorDlg::OnMaxSliderEdit(int)
{
    // The value is taken as it is, even below the least maximum; EndMaxSliderEdit() corrects that
    // on release.
    ChangeMax(m_maxSlider->value());
    DoEditWithCommand(true, false);
}

void CPenStyleEditorDlg::OnMinSliderEdit(int)
{
    DoEditWithCommand(true, false);
}

void CPenStyleEditorDlg::OnSmoothSliderEdit(int)
{
    m_workingPen->m_smooth = uint32_t(std::max(m_smoothSlider->value(), 0));
    DoEditWithCommand(true, false);
}

void CPenStyleEditorDlg::EndMaxSliderEdit()
{
    ChangeMax(m_maxSlider->value());
    // Enforces the least size through the minimum: a slider released at 2 first gives a maximum of
    // 2, then the minimum of 5 lifts it to 5. The order matters, as the reverse could leave the
    // maximum at 2. The minimum ends at 5 whatever it was before.
    ChangeMin(kLeastMaximum);
    DoEditWithCommand(true, true);
}

void CPenStyleEditorDlg::EndMinSliderEdit()
{
    DoEditWithCommand(true, true);
}

void CPenStyleEditorDlg::EndSmoothSliderEdit()
{
    m_workingPen->m_smooth = uint32_t(std::max(m_smoothSlider->value(), 0));
    DoEditWithCommand(true, true);
}

void CPenStyleEditorDlg::DoEditWithCommand(bool fromSlider, bool sliderReleased)
{
    // Dragging from 10 over 11 to 12 passes through kFirstStep at 11, kLaterSteps at 12 and
    // kReleased when the button goes up. Release is tested first, as the later branches would take
    // it for another step. Typed changes leave the state at kIdle, so each one is an edit of its
    // own.
    if (sliderReleased && (m_editState == kFirstStep || m_editState == kLaterSteps))
        m_editState = kReleased;
    else if (fromSlider && m_editState == kIdle)
        m_editState = kFirstStep;
    else if (fromSlider && m_editState == kFirstStep)
        m_editState = kLaterSteps;

    PenStyleCommand command(*m_workingPen, m_penList, PenStyleCommand::kEdit, m_currentPos, CurrentScene(),
        OB_PenStyleUpdateData::Status(m_editState));
    // Only the first step of a drag is recorded: its reverse is the pen as
    // it was before the drag.
    if (m_undoManager && !m_locked && (m_editState == kIdle || m_editState == kFirstStep))
        m_undoManager->ExecuteCommand(&command, UT_LoadString(UT_String(u"IDS_QYR_EDIT_PEN_COMMAND")));
    else
        delete command.Execute();
    // Reset only after the command has carried kReleased, so that the next drag starts with a
    // first step again.
    if (m_editState == kReleased)
        m_editState = kIdle;
}

void CPenStyleEditorDlg::OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data)
{
    switch (data.m_kind) {
    case OB_PenStyleUpdateData::kPenEdited:
    case OB_PenStyleUpdateData::kSelectionChanged:
    case OB_PenStyleUpdateData::kBrushEraserSwitched:
    case OB_PenStyleUpdateData::kSelectionOrPressure:
    case OB_PenStyleUpdateData::kPenRenamed:
        // Set before ChangeCurrentPos() and RefreshUI(), as both depend on it. Only this kind of
        // notice changes the lock; the others leave it as it was.
        if (data.m_kind == OB_PenStyleUpdateData::kSelectionOrPressure)
            m_locked = data.m_value == 0;
        // Without a current pen the working pen keeps its last values, and those are what the
        // widgets show.
        if (const CPenStyle* current = GR_GlobalPenStyleObservable.GetCurrentPen())
            *m_workingPen = *current;
        ChangeCurrentPos();
        RefreshUI();
        break;
    default:
        RefreshUI();
        break;
    }
}

void CPenStyleEditorDlg::ChangeCurrentPos()
{
    // Stays -1 when there is no list, the panel is locked, there is no current pen or the pen
    // matches no preset.
    m_currentPos = -1;
    const CPenStyle* current = GR_GlobalPenStyleObservable.GetCurrentPen();
    if (!m_penList || m_locked || !current)
        return;
    const auto found = m_penList->Find(*current);
    if (found != m_penList->End())
        m_currentPos = int(found - m_penList->Begin());
}

void CPenStyleEditorDlg::RefreshUI()
{
    if (m_maxSlider) {
        // Unblocked, setValue() would reach OnMaxSliderEdit() and be taken for a step of a drag.
        // The field and the smoothness widgets are blocked for the same reason.
        const QSignalBlocker blocker(m_maxSlider);
        m_maxSlider->setValue(int(m_workingPen->m_maxSize));
    }
    if (m_maxLineEdit) {
        const QSignalBlocker blocker(m_maxLineEdit);
        m_maxLineEdit->setText(QString::number(m_workingPen->m_maxSize));
    }
    // While locked, smoothness is greyed out and keeps the value it last showed.
    for (QWidget* control : {static_cast<QWidget*>(m_smoothSlider), static_cast<QWidget*>(m_smoothLineEdit)})
        if (control)
            control->setEnabled(!m_locked);
    if (!m_locked) {
        if (m_smoothSlider) {
            const QSignalBlocker blocker(m_smoothSlider);
            m_smoothSlider->setValue(int(m_workingPen->m_smooth));
        }
        if (m_smoothLineEdit) {
            const QSignalBlocker blocker(m_smoothLineEdit);
            m_smoothLineEdit->setText(QString::number(m_workingPen->m_smooth));
        }
    }
    if (m_preview)
        m_preview->repaint();
}

void CPenStyleEditorDlg::Notify()
{
    if (CPenStyle* current = GR_GlobalPenStyleObservable.GetCurrentPen()) {
        // The assignment below copies the whole pen, so the colour is saved and put back: this
        // panel must not change the colour being drawn with.
        const CM_ColorId_t colour = current->m_colorId;
        *current = *m_workingPen;
        current->m_colorId = colour;
    }
    // Published even without a current pen. The panel observes this too, and its handler then
    // looks up the position and refreshes the widgets.
    GR_GlobalPenStyleObservable.UpdateAllObserver(nullptr,
        OB_PenStyleUpdateData(OB_PenStyleUpdateData::kPenEdited, true, true, OB_PenStyleUpdateData::kSingle, 1));
}

void CPenStyleEditorDlg::OnSelChange()
{
    Notify();
}

void CPenStyleEditorDlg::OnAddCommandExecute(const CPenStyle&, int position)
{
    m_currentPos = position;
    TakePresetAtCurrentPos();
    Notify();
}

void CPenStyleEditorDlg::OnDeleteCommandExecute(int position)
{
    const int size = m_penList ? int(m_penList->Size()) : 0;
    // Keeps the position inside the list: with two presets left, position 2 becomes 1, the new
    // last one. An empty list gives -1, and then no preset is taken over.
    m_currentPos = size == 0 ? -1 : std::clamp(position, 0, size - 1);
    TakePresetAtCurrentPos();
    Notify();
}

// The pen notice that follows looks the current pen up in the list again:
// the preset at the new position becomes the current pen, so that the
// lookup finds it there.
void CPenStyleEditorDlg::TakePresetAtCurrentPos()
{
    if (!m_penList || m_currentPos < 0 || m_currentPos >= int(m_penList->Size()))
        return;
    const CPenStyle& preset = **(m_penList->Begin() + m_currentPos);
    // Copied field by field, so that the rest of the working pen, such as its colour and pressure
    // setting, stays as it is.
    m_workingPen->m_maxSize = preset.m_maxSize;
    m_workingPen->m_minSize = preset.GetEffectiveMinSize();
    m_workingPen->m_smooth = preset.m_smooth;
    m_workingPen->m_name = preset.m_name;
    m_workingPen->m_option = preset.m_option;
}

// The new preset is the pen being drawn with, under a name no preset has;
// it carries only what the list keeps of a preset, so that the add's
// reverse finds it again.
void CPenStyleEditorDlg::OnNewPen()
{
    if (!m_penList)
        return;
    CPenStyle pen;
    // The pen in use comes first; the working pen supplies the values only when there is none.
    if (const CPenStyle* current = GR_GlobalPenStyleObservable.GetCurrentPen()) {
        pen.m_maxSize = current->m_maxSize;
        pen.m_minSize = current->GetEffectiveMinSize();
        pen.m_smooth = current->m_smooth;
    } else {
        pen.m_maxSize = m_workingPen->m_maxSize;
        pen.m_minSize = m_workingPen->GetEffectiveMinSize();
        pen.m_smooth = m_workingPen->m_smooth;
    }
    // The list's own name check decides whether a name is taken, so the default name is varied
    // until that check passes.
    const UT_MakeUnique<CPenStyleList> names(*m_penList, &CPenStyleList::CheckNameExist);
    pen.m_name = names.MakeUnique(UT_LoadString(UT_String(u"IDS_KVO_DEFAULT_PEN_NAME")));
    EditPenListCommand command(pen, m_penList, this, EditPenListCommand::kAdd, -1, CurrentScene());
    // Without a history the command still runs, but what Execute() returns is deleted at once and
    // the add cannot be undone.
    if (m_undoManager)
        m_undoManager->ExecuteCommand(&command, UT_LoadString(UT_String(u"IDS_QYR_NEW_PEN_COMMAND")));
    else
        delete command.Execute();
}

void CPenStyleEditorDlg::OnDeletePen() { }
