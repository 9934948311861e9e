/*
 * Loads a dialog from a resource, runs it and reduces its end to one result, 1 for accepted and 0
 * for rejected. Both loaders finish in InstallDialog, and a resource that cannot be loaded is
 * reported and replaced by a bare dialog with OK and Cancel, so there is still something to run.
 * InstallOKCancelButtons searches the installed dialog, so it must come after loading and again
 * after a reload. Accept and Reject record the result and hide the dialog, which ends a running
 * Exec.
 */
#include "UI_DialogController.h"

#include "RM_CoreResource.h"
#include "UI_OKCancelButtons.h"
#include "UI_WidgetFactory.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "VYX_View.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

UI_DialogController::UI_DialogController(QObject* parent, const char* name)
    : QObject(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
}

UI_DialogController::~UI_DialogController()
{
    delete m_dialog.data();
}

void UI_DialogController::LoadDialog(const char* resourceName, QWidget* parent, bool loadToolTips)
{
    const UT_String path = RM_CoreResource::RM_GetResourcePath(UT_String(resourceName ? resourceName : ""));
    // Stays as the reason when the path is empty, since LoadForm is not called then.
    QString reason = QStringLiteral("not found");
    QWidget* loaded = path.empty() ? nullptr : UI_WidgetFactory::LoadForm(path.ToQString(), parent, reason);
    auto* dialog = qobject_cast<QDialog*>(loaded);
    if (loaded && !dialog) {
        // A form whose top level is a plain widget still runs as a dialog.
        dialog = new QDialog(parent);
        auto* layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        // The form becomes a child of the new dialog and is deleted with it.
        loaded->setParent(dialog);
        layout->addWidget(loaded);
        dialog->setWindowTitle(loaded->windowTitle());
    }
    if (!dialog) {
        ReportUnloadable(resourceName, reason);
        dialog = MakeEmptyDialog(parent);
    }
    InstallDialog(dialog, loadToolTips);
}

void UI_DialogController::LoadDialogFromXML(const char* resourceName, QWidget* parent, bool loadToolTips)
{
    const UT_String path = RM_CoreResource::RM_GetResourcePath(UT_String(resourceName ? resourceName : ""));
    QDialog* dialog = nullptr;
    if (!path.empty()) {
        dialog = new QDialog(parent);
        VYX_View view(dialog, dialog);
        if (!view.parse(path.ToQString())) {
            // Parsing may have filled part of the dialog; deleting it removes those children too.
            delete dialog;
            dialog = nullptr;
        }
    }
    if (!dialog) {
        ReportUnloadable(resourceName, path.empty() ? QStringLiteral("not found") : QStringLiteral("damaged"));
        dialog = MakeEmptyDialog(parent);
    }
    InstallDialog(dialog, loadToolTips);
}

void UI_DialogController::InstallDialog(QDialog* dialog, bool loadToolTips)
{
    // Deleted later and not at once, because the old dialog may still be handling the event that
    // led to this load.
    if (m_dialog)
        m_dialog->deleteLater();
    m_dialog = dialog;
    // These flags replace the window's whole set, so each wanted part of the title bar has to be
    // named.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint);
    if (loadToolTips)
        LoadToolTips(dialog);
}

QDialog* UI_DialogController::MakeEmptyDialog(QWidget* parent)
{
    auto* dialog = new QDialog(parent);
    auto* layout = new QVBoxLayout(dialog);
    layout->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // The object name is what InstallOKCancelButtons searches for, so a caller passing this name
    // also finds the buttons of the substitute dialog.
    row->addWidget(new UI_OKCancelButtons(dialog, "m_OKCancelButtons"));
    layout->addLayout(row);
    return dialog;
}

void UI_DialogController::ReportUnloadable(const char* resourceName, const QString& reason)
{
    const QString text = UT_LoadString(UT_String("IDS_DIALOG_NOT_LOADED"), "UI_Strings").ToQString()
        + QStringLiteral("\n") + QString::fromUtf8(resourceName ? resourceName : "") + QStringLiteral(" (") + reason
        + QStringLiteral(")");
    UT_ErrorMessage(UT_String(text));
}

UI_OKCancelButtons* UI_DialogController::InstallOKCancelButtons(const UT_String& name)
{
    if (name.empty() || !m_dialog)
        return nullptr;
    auto* buttons = m_dialog->findChild<UI_OKCancelButtons*>(name.ToQString());
    if (!buttons)
        return nullptr;
    connect(buttons, &UI_OKCancelButtons::clickedOK, this, &UI_DialogController::Accept);
    connect(buttons, &UI_OKCancelButtons::clickedCancel, this, &UI_DialogController::Reject);
    return buttons;
}

// Returns the previous result at once when there is no dialog.
int UI_DialogController::Exec()
{
    if (!m_dialog)
        return m_result;
    // Marks the run as undecided. Accept or Reject replaces it with 1 or 0, so a value still at -1
    // after exec means that neither was called.
    m_result = -1;
    m_dialog->exec();
    if (m_result != -1)
        return m_result;
    // The dialog ended itself (its own buttons, Escape, the close box).
    if (m_dialog && m_dialog->result() == QDialog::Accepted)
        Accept();
    else
        Reject();
    if (m_dialog)
        m_dialog->hide();
    return m_result;
}

void UI_DialogController::Show()
{
    if (m_dialog)
        m_dialog->show();
}

void UI_DialogController::Hide()
{
    if (m_dialog)
        m_dialog->hide();
}

bool UI_DialogController::IsVisible() const
{
    return m_dialog && m_dialog->isVisible();
}

void UI_DialogController::Accept()
{
    m_result = 1;
    Hide();
}

void UI_DialogController::Reject()
{
    m_result = 0;
    Hide();
}

// Makes a line edit of this dialog lose the focus, so that its focus-loss handling runs on text
// still being typed. Focus in another window or on another kind of widget is left alone.
void UI_DialogController::InsureFocusLoss()
{
    QWidget* focus = QApplication::focusWidget();
    if (m_dialog && qobject_cast<QLineEdit*>(focus) && focus->window() == m_dialog)
        focus->clearFocus();
}

// The forms carry string ids in their tooltip and help texts, and each is replaced by the string
// it names. A second pass over the same widgets would look up the finished text as an id. The
// root's own texts are not touched, since findChildren leaves it out.
void UI_DialogController::LoadToolTips(QWidget* root)
{
    if (!root)
        return;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->toolTip().isEmpty())
            widget->setToolTip(UT_LoadString(UT_String(widget->toolTip()), "UI_HelpStrings").ToQString());
        if (!widget->whatsThis().isEmpty())
            widget->setWhatsThis(UT_LoadString(UT_String(widget->whatsThis()), "UI_HelpStrings").ToQString());
    }
}

void UI_DialogController::CorrectCustomFont(QWidget*) { }
