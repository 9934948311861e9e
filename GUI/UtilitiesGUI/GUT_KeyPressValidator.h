#pragma once

#include "GUT_IdleTimeValidator.h"

// Refreshes the states of the commands that have shortcuts once after each
// burst of key presses, so a shortcut finds its command's state current.
// Typing into a line edit, or into a widget that grabs the keyboard, arms
// nothing.
class GUT_KeyPressValidator : public GUT_IdleTimeValidator
{
    Q_OBJECT

public:
    static GUT_KeyPressValidator* GetInstance();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GUT_KeyPressValidator() = default;
};
