/*
 * Warnings, name checking and field handling for small dialogs; a warning given by id is turned
 * into text and shown the same way as a ready text.
 */
#include "DS_DialogSupport.h"

#include "UT_LoadString.h"
#include "UT_MessageHandler.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpinBox>

void DS_DialogWarning(const UT_String& id)
{
    DS_DialogWarningText(UT_LoadString(id, "DS_Strings"));
}

void DS_DialogWarningText(const UT_String& text)
{
    UT_MessageBox(UT_MessageHandler::kWarning, UT_LoadString(UT_String("IDS_DS_ERROR"), "DS_Strings"), text,
        UT_String(), UT_String(), UT_String());
}

QValidator* DS_MakeNameValidator(QObject* parent)
{
    // One character at each end and 0 to 18 between, so "A1" passes with an empty middle.
    static const QRegularExpression name(QStringLiteral(R"([^\s.*/\\<>:?"|][^.*/\\<>:?"|]{0,18}[^\s.*/\\<>:?"|])"));
    return new QRegularExpressionValidator(name, parent);
}

void DS_SetSpinValue(QSpinBox* spin, int value)
{
    if (!spin)
        return;
    spin->setValue(value);
    spin->selectAll();
}

UT_String DS_TrimmedText(QLineEdit* edit)
{
    if (!edit)
        return UT_String();
    const QString trimmed = edit->text().trimmed();
    // Writing back only on a difference spares the cursor position, which setText would move.
    if (trimmed != edit->text())
        edit->setText(trimmed);
    return UT_String(trimmed);
}
