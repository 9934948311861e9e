/*
 * Signals finished editing after each nonzero step, even at a limit.
 */
#include "GUT_SpinBox.h"

GUT_SpinBox::GUT_SpinBox(QWidget* parent)
    : QSpinBox(parent)
{ }

void GUT_SpinBox::stepBy(int steps)
{
    QSpinBox::stepBy(steps);
    if (steps != 0)
        Q_EMIT editingFinished();
}
