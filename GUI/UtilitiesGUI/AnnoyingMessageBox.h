#pragma once

#include <QMessageBox>

class QCheckBox;

// A message box with a "don't show this message again" check box below the
// text. OK always; a Cancel button only with a second button text, and a
// third (Abort, also the Escape button) only with a third; each non-empty
// text titles its button.
class AnnoyingMessageBox : public QMessageBox
{
public:
    AnnoyingMessageBox(const QString& caption, const QString& text, Icon icon, const QString& button1,
        const QString& button2, const QString& button3, QWidget* parent);

    virtual void adjustSize();

    QCheckBox* CheckBox() const { return m_checkBox; }
    // 1 for OK, 2 for the third button, 0 otherwise.
    int Answer() const;

private:
    QCheckBox* m_checkBox;
};
