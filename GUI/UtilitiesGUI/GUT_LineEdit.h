#pragma once

#include <QLineEdit>

// The line edit of every form. Outside modal dialogs Return and Enter end
// in the field: a panel's default button does not fire and no shortcut
// takes Return away. Inside a modal dialog they reach the dialog as usual.
class GUT_LineEdit : public QLineEdit
{
public:
    explicit GUT_LineEdit(QWidget* parent = nullptr, const QString& name = QString());
    // Holding `text`, all of it selected.
    GUT_LineEdit(const QString& text, QWidget* parent, const char* name);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
};
