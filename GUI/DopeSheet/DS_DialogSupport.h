#pragma once

#include "UT_String.h"

class QLineEdit;
class QObject;
class QSpinBox;
class QValidator;

// What the exposure sheet's small dialogs share.

// The warning a dialog shows when what was typed cannot be taken; `id` is
// a string id of the exposure sheet's table, or a text already made.
void DS_DialogWarning(const UT_String& id);
void DS_DialogWarningText(const UT_String& text);
// Names of 2 to 20 characters, none of . * / \ < > : ? " | and no white
// space at either end.
QValidator* DS_MakeNameValidator(QObject* parent);
// Sets the value and selects the text, so that typing replaces it.
void DS_SetSpinValue(QSpinBox* spin, int value);
// The field's text without white space at either end, written back.
UT_String DS_TrimmedText(QLineEdit* edit);
