/*
 * Measures a plain check box on first use and keeps the size for later calls.
 */
#include "UI_ZarvexStyle.h"

#include <QCheckBox>

QSize UI_ZarvexStyle::ms_checkBoxSizeHint(0, 0);

QSize& UI_ZarvexStyle::CheckBoxSizeHint()
{
    if (ms_checkBoxSizeHint.width() == 0 && ms_checkBoxSizeHint.height() == 0) {
        const QCheckBox box;
        ms_checkBoxSizeHint = box.sizeHint();
    }
    return ms_checkBoxSizeHint;
}
