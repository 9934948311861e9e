/*
 * Captures one key combination while the button is checked. Checking it grabs the keyboard through
 * Toggled, event() then takes the next key that is not a bare modifier, and Capture stores, shows
 * and signals it before unchecking, which releases the grab. Losing focus unchecks too, leaving
 * the sequence as it was. While unchecked, events take the normal button path.
 */
#include "UI_HotKeyButton.h"

#include "UT_LoadString.h"

#include <QKeyEvent>

namespace {

bool IsModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return true;
    default:
        return false;
    }
}

} // namespace

UI_HotKeyButton::UI_HotKeyButton(QWidget* parent, const char* name)
    : QPushButton(parent)
{
    setObjectName(QString::fromLatin1(name ? name : ""));
    setDefault(false);
    // Otherwise Enter in a dialog could press this button and start a capture.
    setAutoDefault(false);
    setCheckable(true);
    connect(this, &QAbstractButton::toggled, this, &UI_HotKeyButton::Toggled);
}

void UI_HotKeyButton::SetKeySequence(const QKeySequence& sequence)
{
    m_sequence = sequence;
    ShowSequence();
}

bool UI_HotKeyButton::IsShiftKey(int key)
{
    // Printable Qt key codes match ASCII, so the gap 65 to 90 leaves letters out and Shift+A keeps
    // its Shift.
    return key == Qt::Key_Backtab || (key >= 33 && key <= 64) || (key >= 91 && key <= 96) || (key >= 123 && key <= 126);
}

void UI_HotKeyButton::Toggled(bool on)
{
    if (on)
        grabKeyboard();
    else
        releaseKeyboard();
}

bool UI_HotKeyButton::event(QEvent* event)
{
    if (!isChecked())
        return QPushButton::event(event);
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Claiming the key keeps every shortcut from firing; the key press
        // that follows is the one captured.
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsModifierKey(key->key()))
            break;
        event->accept();
        return true;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // A bare modifier goes on to the base class, so the capture waits for the key it modifies.
        if (IsModifierKey(key->key()))
            break;
        Capture(key->key(), key->modifiers());
        event->accept();
        return true;
    }
    case QEvent::Shortcut: {
        // A shortcut event reaches the button only when no key press will.
        const QKeySequence sequence = static_cast<QShortcutEvent*>(event)->key();
        if (sequence.isEmpty())
            break;
        const QKeyCombination combination = sequence[0];
        Capture(combination.key(), combination.keyboardModifiers());
        event->accept();
        return true;
    }
    default:
        break;
    }
    return QPushButton::event(event);
}

void UI_HotKeyButton::focusOutEvent(QFocusEvent* event)
{
    if (isChecked())
        setChecked(false);
    QPushButton::focusOutEvent(event);
}

void UI_HotKeyButton::Capture(int key, Qt::KeyboardModifiers modifiers)
{
    int combined = key & ~int(Qt::KeyboardModifierMask);
    combined |= int(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // With Ctrl and Shift held, the key '!' (33) becomes Ctrl+!, while A becomes Ctrl+Shift+A.
    if ((modifiers & Qt::ShiftModifier) && !IsShiftKey(key))
        combined |= int(Qt::ShiftModifier);
    m_sequence = QKeySequence(combined);
    ShowSequence();
    // Receivers run while the button is still checked and get a pointer to the member, which a
    // later capture overwrites.
    Q_EMIT valueChanged(&m_sequence);
    setChecked(false);
}

void UI_HotKeyButton::ShowSequence()
{
    const QString text = m_sequence.toString(QKeySequence::NativeText);
    setText(text.isEmpty() ? UT_LoadString(UT_String(u"None")).ToQString() : text);
}
