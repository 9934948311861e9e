/*
 * Shows messages, save questions and tips as blocking boxes and turns the button pressed into a
 * number. Each method builds its box on the stack with the product name as title and the work
 * window as parent, runs it with exec() and then reads the result from the box. The first two
 * methods compare the clicked button with the pointers they kept while adding buttons; the tip box
 * supplies its own answer.
 */
#include "GUT_MessageHandler.h"

#include "AnnoyingMessageBox.h"
#include "GUT_ButtonBoxTabOrder.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>

namespace {

QString ProductName()
{
    // Falls back to the application's display name both when there is no configuration and when
    // its product name is empty.
    if (const UT_Config* config = UT_Config::Instance()) {
        const UT_String name = config->GetConfig(UT_ConfigKey::kProductName);
        if (!name.empty())
            return name.ToQString();
    }
    return QGuiApplication::applicationDisplayName();
}

// The window the user works in, so that the box opens above it.
QWidget* WorkWindow()
{
    // An open modal dialog comes first, so a message raised from it has that dialog as its parent.
    // The result is null when no window of the program is active, and the box then has no parent.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

QMessageBox::Icon IconFor(UT_MessageHandler::MessageType type, QMessageBox::Icon otherwise)
{
    switch (type) {
    case UT_MessageHandler::kError:
        return QMessageBox::Critical;
    case UT_MessageHandler::kWarning:
        return QMessageBox::Warning;
    case UT_MessageHandler::kInformation:
        return QMessageBox::Information;
    }
    // Reached for values outside the three cases; HandleMessage then shows no icon,
    // HandleAnnoyingMessage the information icon.
    return otherwise;
}

// The line below the main one takes no format from the box: text that
// looks like markup is shown as typed.
void SetInformativeText(QMessageBox& box, const UT_String& text)
{
    const QString plain = text.ToQString();
    // Only text that Qt would take for markup is converted, which escapes its tags; other text
    // goes in unchanged.
    box.setInformativeText(Qt::mightBeRichText(plain) ? Qt::convertFromPlainText(plain) : plain);
}

UT_String LoadGUTString(const char16_t* id)
{
    return UT_LoadString(id, "GUT_Strings");
}

} // namespace

GUT_MessageHandler::~GUT_MessageHandler() = default;

int GUT_MessageHandler::HandleMessage(MessageType type, const UT_String& caption, const UT_String& text,
    const UT_String& button1, const UT_String& button2, const UT_String& button3)
{
    QMessageBox box(IconFor(type, QMessageBox::NoIcon), ProductName(), QString(), QMessageBox::NoButton, WorkWindow());
    box.setWindowModality(Qt::ApplicationModal);
    // Covers the main line only, which is why the text below it goes through SetInformativeText.
    box.setTextFormat(Qt::PlainText);
    if (caption.empty()) {
        box.setText(text.ToQString());
    } else {
        box.setText(caption.ToQString());
        SetInformativeText(box, text);
    }

    QPushButton* first = nullptr;
    QPushButton* second = nullptr;
    QPushButton* third = nullptr;
    // The nesting means a later title counts only when the ones before it are given: with button1
    // empty, button2 and button3 are ignored and a standard OK button appears.
    if (button1.empty()) {
        first = box.addButton(QMessageBox::Ok);
    } else {
        first = box.addButton(button1.ToQString(), QMessageBox::AcceptRole);
        if (!button2.empty()) {
            second = box.addButton(button2.ToQString(), QMessageBox::RejectRole);
            if (!button3.empty())
                third = box.addButton(button3.ToQString(), QMessageBox::DestructiveRole);
        }
    }
    box.setDefaultButton(first);
    // With a single button no escape button is set; Qt then uses that button for Escape too, so
    // such a box returns 1 even when it is closed.
    if (second)
        box.setEscapeButton(second);
    // Called after the last button is added, so the button box already holds all of them.
    GUT_KeepTabOrderAsShown(box.findChild<QDialogButtonBox*>());
    box.exec();

    QAbstractButton* clicked = box.clickedButton();
    if (clicked && clicked == first)
        return 1;
    // The null test on clicked matters here: third is null in boxes with fewer buttons, and two
    // null pointers would compare equal and return 2.
    if (clicked && clicked == third)
        return 2;
    return 0;
}

int GUT_MessageHandler::AskSaveChange(bool quitting, const UT_String& documentName, const UT_String& text)
{
    const UT_String question = UT_FormatMessage(
        LoadGUTString(quitting ? u"IDS_GUT_SAVE_CHANGES_QUITTING" : u"IDS_GUT_SAVE_CHANGES_CLOSING"), documentName);
    QMessageBox box(QMessageBox::Warning, ProductName(), question.ToQString(), QMessageBox::NoButton, WorkWindow());
    box.setWindowModality(Qt::ApplicationModal);
    // The document name is part of the question, so markup characters in it must show as typed.
    box.setTextFormat(Qt::PlainText);
    if (!text.empty())
        SetInformativeText(box, text);
    QPushButton* save = box.addButton(QMessageBox::Save);
    // Replacing the text changes the label only; the button keeps its standard role and with it
    // its place in the platform's button order.
    save->setText(LoadGUTString(u"IDS_GUT_SAVE").ToQString());
    QPushButton* discard = box.addButton(QMessageBox::Discard);
    discard->setText(LoadGUTString(u"IDS_GUT_DONT_SAVE").ToQString());
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    cancel->setText(UT_LoadString(u"Cancel").ToQString());
    box.setDefaultButton(save);
    // Escape and closing the box count as Cancel, which falls through to 0, so neither can discard
    // changes.
    box.setEscapeButton(cancel);
    GUT_KeepTabOrderAsShown(box.findChild<QDialogButtonBox*>());
    box.exec();

    QAbstractButton* clicked = box.clickedButton();
    if (clicked && clicked == save)
        return 1;
    if (clicked && clicked == discard)
        return 2;
    return 0;
}

int GUT_MessageHandler::HandleAnnoyingMessage(MessageType type, const UT_String& text, bool& dontShowAgain)
{
    // Cleared first, so the caller's old value does not survive if showing the box throws.
    dontShowAgain = false;
    AnnoyingMessageBox box(ProductName(), text.ToQString(), IconFor(type, QMessageBox::Information), QString(),
        QString(), QString(), WorkWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.adjustSize();
    box.exec();
    // Read after exec() returns, while the box still exists, and regardless of the answer: a
    // ticked box counts even if the user closed the window.
    dontShowAgain = box.CheckBox()->isChecked();
    return box.Answer();
}
