/*
 * Asks the user for one number or one string in a small modal dialog. Both public functions turn
 * the current value into the field's starting text, let the shared prompt run its own event loop,
 * and convert the answer afterwards. The caller's value is written after acceptance and stays as
 * it was on cancel.
 */
#include "GUT_ModalDialogs.h"

#include "GUT_LineEdit.h"
#include "UT_LoadString.h"

#include <QBoxLayout>
#include <QDialog>
#include <QIntValidator>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

// Runs the prompt; true and the typed text in `answer` when accepted.
bool RunPrompt(QWidget* parent, const UT_String& caption, const UT_String& prompt, const QString& initial,
    QValidator* validator, QString& answer)
{
    QDialog dialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    dialog.setModal(true);
    dialog.setWindowTitle(caption.ToQString());

    auto* layout = new QVBoxLayout(&dialog);
    layout->setSpacing(12);
    // The dialog follows the layout's size hint, so a longer prompt widens it and the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new QLabel(prompt.ToQString(), &dialog));
    row->addSpacing(10);
    auto* field = new GUT_LineEdit(initial, &dialog, "value");
    field->setMinimumWidth(128);
    if (validator)
        field->setValidator(validator);
    row->addWidget(field);
    row->addSpacing(12);
    layout->addLayout(row);
    layout->addSpacing(15);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(UT_LoadString(u"Cancel").ToQString(), &dialog);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Push buttons in a dialog are auto-default unless told otherwise, so a focused Cancel would
    // take the Enter key from OK.
    cancel->setDefault(false);
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    buttons->addWidget(cancel);
    buttons->addSpacing(10);
    auto* ok = new QPushButton(UT_LoadString(u"OK").ToQString(), &dialog);
    ok->setObjectName(QStringLiteral("default"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    field->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The closed dialog still owns its children here, so the text can be read; the lookup depends
    // on the object name given to the field above.
    answer = dialog.findChild<QLineEdit*>(QStringLiteral("value"))->text();
    return true;
}

} // namespace

bool GUT_ModalDialogs::AskForOneNumber(
    QWidget* parent, const UT_String& caption, const UT_String& prompt, int& value, QValidator* validator)
{
    QString answer;
    if (!RunPrompt(parent, caption, prompt, QString::number(value), validator, answer))
        return false;
    bool converted = false;
    // Empty text, letters or a number beyond the range of int fail to convert and count as 0.
    int number = answer.toInt(&converted, 10);
    if (!converted)
        number = 0;
    // OK does not consult the validator, so unfinished text can arrive here. With a lower bound of
    // 1, an empty field gives 0 and then 1. A null validator or one of another type sets no bound.
    if (const auto* integers = qobject_cast<const QIntValidator*>(validator))
        number = std::max(number, integers->bottom());
    value = number;
    return true;
}

bool GUT_ModalDialogs::AskForOneString(
    QWidget* parent, const UT_String& caption, const UT_String& prompt, UT_String& value, QValidator* validator)
{
    QString answer;
    if (!RunPrompt(parent, caption, prompt, value.ToQString(), validator, answer))
        return false;
    value = UT_String(answer);
    return true;
}
