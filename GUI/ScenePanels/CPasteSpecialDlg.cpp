/*
 * Asks which attributes of a copied motion-path point to paste and writes the answer into the
 * caller's paste spec. The constructor loads the form and restores the motion boxes; SetPars must
 * follow before the dialog is shown, because the key-frame boxes depend on the peg and frame it
 * brings. Static flags carry the choices from one dialog to the next. Accepting copies the boxes
 * to the statics and from there to the spec, while cancelling updates the statics only.
 */
#include "CPasteSpecialDlg.h"

#include "AS_PegLevelBase.h"
#include "RM_CoreResource.h"
#include "SP_SplinePointClipboardInfo.h"
#include "SUI_TabSupport.h"
#include "UI_DialogController.h"
#include "UI_WidgetFactory.h"
#include "UT_LoadString.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Init pairs these by index with its array of remembered flags, so both must keep the same order
// and length.
const char* const kPasteMotionBoxes[]
    = {"m_chMotionEW", "m_chMotionNS", "m_chMotionFB", "m_chMotionTension", "m_chMotionContinuity", "m_chMotionBias"};
// The two pivot boxes share one flag, m_shouldPastePivotPoint; the peg decides which of them
// stands for it.
const char* const kPasteKeyBoxes[]
    = {"m_chRotationAngle", "m_chRotationPivot", "m_chScaleNS", "m_chScaleEW", "m_chScalePivot"};

} // namespace

// Starting choices for a run: the three motion axes, rotation and both scales are on; tension,
// continuity, bias and pivot are off.
bool CPasteSpecialDlg::m_shouldPasteMotionX = true;
bool CPasteSpecialDlg::m_shouldPasteMotionY = true;
bool CPasteSpecialDlg::m_shouldPasteMotionZ = true;
bool CPasteSpecialDlg::m_shouldPasteTension = false;
bool CPasteSpecialDlg::m_shouldPasteContinuity = false;
bool CPasteSpecialDlg::m_shouldPasteBias = false;
bool CPasteSpecialDlg::m_shouldPastePivotPoint = false;
bool CPasteSpecialDlg::m_shouldPasteRotation = true;
bool CPasteSpecialDlg::m_shouldPasteScaleX = true;
bool CPasteSpecialDlg::m_shouldPasteScaleY = true;

CPasteSpecialDlg::CPasteSpecialDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CPasteSpecialDlg"));
    setModal(true);
    setWindowTitle(SUI_TabSupport::SceneText("IDS_SUI_PASTE_SPECIAL").ToQString());
    auto* layout = new QVBoxLayout(this);
    QString error;
    const QString path = RM_CoreResource::RM_GetResourcePath(UT_String(u"forms/SUI_PasteSpecialDlg.ui")).ToQString();
    // If the form cannot be loaded, the dialog still opens with its two buttons. Box() then finds
    // nothing, so no choice counts as made and OK stays disabled.
    if (QWidget* form = UI_WidgetFactory::LoadForm(path, this, error))
        layout->addWidget(form);
    else
        qWarning("Paste-special form: %s", qUtf8Printable(error));
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("m_OKCancelButtons"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CPasteSpecialDlg::Accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CPasteSpecialDlg::Reject);
    layout->addWidget(m_buttons);
    UI_DialogController::LoadToolTips(this);
    // Comes last because it looks up boxes in the loaded form and sets the state of the OK button.
    Init();
}

// Null when the form has no such box, so callers test the result.
QCheckBox* CPasteSpecialDlg::Box(const char* name) const
{
    return findChild<QCheckBox*>(QString::fromLatin1(name));
}

void CPasteSpecialDlg::SetChecked(QCheckBox* box, bool checked)
{
    if (box)
        box->setChecked(checked);
}

void CPasteSpecialDlg::Init()
{
    // X is the east-west box, Y north-south and Z front-back, matching the order of
    // kPasteMotionBoxes.
    const bool remembered[] = {m_shouldPasteMotionX, m_shouldPasteMotionY, m_shouldPasteMotionZ, m_shouldPasteTension,
        m_shouldPasteContinuity, m_shouldPasteBias};
    for (int i = 0; i < 6; ++i)
        if (QCheckBox* box = Box(kPasteMotionBoxes[i])) {
            box->setChecked(remembered[i]);
            connect(box, &QCheckBox::clicked, this, &CPasteSpecialDlg::onChClicked);
        }
    // setChecked does not emit clicked, so onChClicked has not run for the restored ticks and the
    // OK button is updated explicitly.
    AdjustControls();
}

// Keeps the spec pointer without owning it; the spec must live until the dialog closes, as Accept
// writes to it. The peg is stored before SetIsKeyFrame, which asks it where the pivot applies.
void CPasteSpecialDlg::SetPars(SP_SplinePointPasteSpec* spec, AS_PegLevelBase* peg, bool isKeyFrame)
{
    m_spec = spec;
    m_peg = peg;
    m_isKeyFrame = isKeyFrame;
    SetIsKeyFrame(isKeyFrame);
}

// Without a peg the answer is false, which selects the rotation pivot box.
bool CPasteSpecialDlg::PivotAppliesToScaling() const
{
    return m_peg && m_peg->GetPivotAppliesToScaling();
}

void CPasteSpecialDlg::SetIsKeyFrame(bool isKeyFrame)
{
    if (!isKeyFrame) {
        // Rotation, pivot and scale live on key frames only.
        m_shouldPastePivotPoint = m_shouldPasteRotation = m_shouldPasteScaleX = m_shouldPasteScaleY = false;
        for (const char* name : kPasteKeyBoxes)
            if (QCheckBox* box = Box(name))
                box->setEnabled(false);
        AdjustControls();
        return;
    }
    // For a peg whose pivot applies to scaling, m_chScalePivot shows the remembered pivot flag and
    // m_chRotationPivot is greyed; otherwise the roles are swapped.
    const bool scaling = PivotAppliesToScaling();
    QCheckBox* pivotBox = Box(scaling ? "m_chScalePivot" : "m_chRotationPivot");
    if (QCheckBox* unused = Box(scaling ? "m_chRotationPivot" : "m_chScalePivot"))
        unused->setEnabled(false);
    SetChecked(pivotBox, m_shouldPastePivotPoint);
    SetChecked(Box("m_chRotationAngle"), m_shouldPasteRotation);
    SetChecked(Box("m_chScaleEW"), m_shouldPasteScaleX);
    SetChecked(Box("m_chScaleNS"), m_shouldPasteScaleY);
    // SetPars may be called again on the same dialog; the unique connection keeps a click from
    // being delivered twice. Init runs once, from the constructor, and needs no such guard.
    for (const char* name : kPasteKeyBoxes)
        if (QCheckBox* box = Box(name))
            connect(box, &QCheckBox::clicked, this, &CPasteSpecialDlg::onChClicked, Qt::UniqueConnection);
    AdjustControls();
}

// True as soon as one box is ticked; boxes the form lacks are passed over.
bool CPasteSpecialDlg::IsDataValid() const
{
    for (const char* name : kPasteMotionBoxes)
        if (QCheckBox* box = Box(name); box && box->isChecked())
            return true;
    for (const char* name : kPasteKeyBoxes)
        if (QCheckBox* box = Box(name); box && box->isChecked())
            return true;
    return false;
}

void CPasteSpecialDlg::AdjustControls()
{
    if (QPushButton* ok = m_buttons ? m_buttons->button(QDialogButtonBox::Ok) : nullptr)
        ok->setEnabled(IsDataValid());
}

void CPasteSpecialDlg::onChClicked()
{
    AdjustControls();
}

// Copies the ticks into the statics, a missing box counting as unticked. The pivot flag is read
// from the same box that SetIsKeyFrame filled for this peg.
void CPasteSpecialDlg::saveIntoStatic()
{
    auto checked = [this](const char* name) {
        QCheckBox* box = Box(name);
        return box && box->isChecked();
    };
    m_shouldPasteMotionX = checked("m_chMotionEW");
    m_shouldPasteMotionY = checked("m_chMotionNS");
    m_shouldPasteMotionZ = checked("m_chMotionFB");
    m_shouldPasteTension = checked("m_chMotionTension");
    m_shouldPasteContinuity = checked("m_chMotionContinuity");
    m_shouldPasteBias = checked("m_chMotionBias");
    m_shouldPastePivotPoint = checked(PivotAppliesToScaling() ? "m_chScalePivot" : "m_chRotationPivot");
    m_shouldPasteRotation = checked("m_chRotationAngle");
    m_shouldPasteScaleX = checked("m_chScaleEW");
    m_shouldPasteScaleY = checked("m_chScaleNS");
}

void CPasteSpecialDlg::Accept()
{
    // Return can lead here without a click on OK, so the test is repeated. With nothing ticked the
    // dialog stays open and neither the statics nor the spec change.
    if (!IsDataValid())
        return;
    saveIntoStatic();
    // The spec is filled from the statics, so saveIntoStatic has to run first.
    if (m_spec) {
        m_spec->m_motionX = m_shouldPasteMotionX;
        m_spec->m_motionY = m_shouldPasteMotionY;
        m_spec->m_motionZ = m_shouldPasteMotionZ;
        m_spec->m_tension = m_shouldPasteTension;
        m_spec->m_continuity = m_shouldPasteContinuity;
        m_spec->m_bias = m_shouldPasteBias;
        m_spec->m_pivot = m_shouldPastePivotPoint;
        m_spec->m_rotation = m_shouldPasteRotation;
        m_spec->m_scaleEW = m_shouldPasteScaleX;
        m_spec->m_scaleNS = m_shouldPasteScaleY;
    }
    // The qualified name matters: the overridden accept() calls Accept(), so a plain accept() here
    // would recurse without end. Reject has the same need.
    QDialog::accept();
}

void CPasteSpecialDlg::Reject()
{
    saveIntoStatic();
    QDialog::reject();
}

// Return and Escape reach the dialog as accept and reject.
void CPasteSpecialDlg::accept()
{
    Accept();
}

void CPasteSpecialDlg::reject()
{
    Reject();
}

// Blocks until the dialog is closed and returns the QDialog result code, which Result() gives
// again afterwards.
int CPasteSpecialDlg::Exec()
{
    return exec();
}

int CPasteSpecialDlg::Result() const
{
    return result();
}

// Unlike Exec this returns at once, though the window is still modal because of setModal in the
// constructor.
void CPasteSpecialDlg::Show()
{
    show();
}

void CPasteSpecialDlg::Hide()
{
    hide();
}

bool CPasteSpecialDlg::IsVisible()
{
    return isVisible();
}
