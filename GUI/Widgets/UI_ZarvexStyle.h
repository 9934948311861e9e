#pragma once

#include <QSize>

// Sizes shared by the lists that draw check marks of their own.
class UI_ZarvexStyle
{
public:
    // The size hint of a plain check box without text, measured once.
    static QSize& CheckBoxSizeHint();

private:
    static QSize ms_checkBoxSizeHint;
};
