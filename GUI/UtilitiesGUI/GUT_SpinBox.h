#pragma once

#include <QSpinBox>

// A spin box whose every arrow click or arrow key commits the value:
// `editingFinished()` follows each step, as it follows the end of typing.
class GUT_SpinBox : public QSpinBox
{
public:
    explicit GUT_SpinBox(QWidget* parent = nullptr);

    void stepBy(int steps) override;
};
