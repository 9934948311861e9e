#pragma once

#include "UT_String.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

class QWidget;
class UI_OKCancelButtons;

// The base of every dialog built from a form ("forms/...") or an XML view.
// Subclasses load their dialog once, look their widgets up by object name,
// connect the Cancel/OK pair and override Accept and Reject to check and
// store their values before calling the base operation.
//
// However the dialog ends (the pair, its own buttons, Escape, the close
// box), a modal run ends in exactly one call of Accept or Reject.
class UI_DialogController : public QObject
{
    Q_OBJECT

public:
    UI_DialogController(QObject* parent, const char* name);
    ~UI_DialogController() override;

    // Builds the dialog from the form at the resource `resourceName`
    // ("forms/DS_AddLevelDlg.ui") under `parent`, replacing the dialog of an
    // earlier load. A missing or damaged form is reported through the
    // message handler and gives an empty dialog with the Cancel/OK pair, so
    // callers always have a dialog.
    void LoadDialog(const char* resourceName, QWidget* parent, bool loadToolTips);
    // The same from an XML view.
    void LoadDialogFromXML(const char* resourceName, QWidget* parent, bool loadToolTips);

    // The pair of that object name, connected to Accept and Reject; null
    // (nothing connected) for an empty name or a dialog without it.
    UI_OKCancelButtons* InstallOKCancelButtons(const UT_String& name);

    // Runs the dialog modally: 1 accepted, 0 rejected, -1 when an Accept or
    // Reject override declined after the dialog had closed itself.
    int Exec();
    void Show();
    void Hide();
    bool IsVisible() const;
    int Result() const { return m_result; }

    // Takes the focus from a line edit of this dialog, so that its
    // end-of-editing handling runs before the values are read.
    void InsureFocusLoss();

    QDialog* Dialog() const { return m_dialog; }

    // Replaces the tool tips and what's-this texts of every descendant of
    // `root`, taken as string ids, by their texts from "UI_HelpStrings".
    static void LoadToolTips(QWidget* root);
    // Nothing to correct with the fonts of this platform; panels call it.
    static void CorrectCustomFont(QWidget* widget);

protected Q_SLOTS:
    // Result 1, dialog hidden (which ends a modal run).
    virtual void Accept();
    // Result 0, dialog hidden.
    virtual void Reject();

private:
    void InstallDialog(QDialog* dialog, bool loadToolTips);
    static QDialog* MakeEmptyDialog(QWidget* parent);
    static void ReportUnloadable(const char* resourceName, const QString& reason);

    QPointer<QDialog> m_dialog;
    int m_result = 0;
};
