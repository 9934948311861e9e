#pragma once

#include <QKeySequence>
#include <QPushButton>

// The button with which the user gives a command a new shortcut: clicked,
// it stays down and takes the next key typed with its modifiers (no
// shortcut fires meanwhile), shows it and pops up again. One key per
// sequence.
class UI_HotKeyButton : public QPushButton
{
    Q_OBJECT

public:
    UI_HotKeyButton(QWidget* parent, const char* name);

    QKeySequence KeySequence() const { return m_sequence; }
    // Shows the sequence; does not signal.
    void SetKeySequence(const QKeySequence& sequence);

    // Keys whose character already comes out of a shifted key (punctuation,
    // digits, brackets, back tab): captured without Shift.
    static bool IsShiftKey(int key);

Q_SIGNALS:
    void valueChanged(const QKeySequence* sequence);

public Q_SLOTS:
    void Toggled(bool on);

protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Capture(int key, Qt::KeyboardModifiers modifiers);
    void ShowSequence();

    QKeySequence m_sequence;
};
