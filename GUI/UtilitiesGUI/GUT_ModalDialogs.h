#pragma once

#include "UT_String.h"

class QValidator;
class QWidget;

// Two small modal prompts for one value: a line with the prompt, the field
// (object name "value", its text all selected) and Cancel ("cancel") and
// OK ("default", the default button) below.
class GUT_ModalDialogs
{
public:
    // `validator` is an integer validator whose lower bound the answer is
    // raised to; text that is no whole number reads 0. False, with `value`
    // unchanged, when the user cancelled.
    static bool AskForOneNumber(
        QWidget* parent, const UT_String& caption, const UT_String& prompt, int& value, QValidator* validator);
    // The text exactly as typed, spaces kept; `validator` may be null.
    static bool AskForOneString(
        QWidget* parent, const UT_String& caption, const UT_String& prompt, UT_String& value, QValidator* validator);
};
