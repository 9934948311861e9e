/*
 * Translates the toolkit's modifier and button state into the program's own flags and answers
 * which temporary tool override the held keys ask for. Flags come from an event's state or a fresh
 * query; the override tests combine them with the space state passed in and, for some, a
 * configuration switch. Space is no modifier, so an application-wide event filter tracks it
 * separately.
 */
#include "PL_Keyboard.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

#include "UT_ConfigKeys.h"

namespace {

// The toolkit's modifier and button values.
constexpr int kQtShift = 0x02000000;
constexpr int kQtControl = 0x04000000;
constexpr int kQtAlt = 0x08000000;
constexpr int kQtMeta = 0x10000000;
constexpr int kQtLeftButton = 1;
constexpr int kQtRightButton = 2;
constexpr int kQtMiddleButton = 4;

// Control becomes kCommand and Meta becomes kControl, so the override tests below must be read in
// those terms. Modifiers and buttons use separate bits and can share one value: 0x04000001 gives
// kCommand and kLeftButton.
int32_t BitsOf(int state)
{
    using F = PL_Keyboard::Flags;
    int32_t bits = 0;
    if (state & kQtShift)
        bits |= F::kShift;
    if (state & kQtControl)
        bits |= F::kCommand;
    if (state & kQtAlt)
        bits |= F::kAlternate;
    if (state & kQtMeta)
        bits |= F::kControl;
    if (state & kQtLeftButton)
        bits |= F::kLeftButton;
    if (state & kQtRightButton)
        bits |= F::kRightButton;
    if (state & kQtMiddleButton)
        bits |= F::kMiddleButton;
    return bits;
}

// Gives false without a configuration, which leaves the picker and rotate overrides off and the
// zoom and move overrides on.
bool ConfigBool(UT_Config::BoolConfig_t key)
{
    const UT_Config* config = UT_Config::Instance();
    return config && config->GetConfig(key);
}

class SpaceTracker : public QObject
{
public:
    bool down = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // A held key can deliver repeated press and release pairs; counting them would make
            // down flicker.
            if (key->key() == Qt::Key_Space && !key->isAutoRepeat())
                down = event->type() == QEvent::KeyPress;
            break;
        }
        // The release may go to another application after this one loses focus, which would leave
        // down stuck at true.
        case QEvent::ApplicationDeactivate:
            down = false;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

PL_Keyboard::Flags::Flags(int state)
    : m_bits(BitsOf(state))
{ }

PL_Keyboard::Flags::Flags(bool readNow)
{
    // The query needs a GUI application, not just a core one. It reports modifiers only, so no
    // button flag is set this way.
    if (readNow && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        m_bits = BitsOf(static_cast<int>(QGuiApplication::queryKeyboardModifiers().toInt()));
}

bool PL_Keyboard::Flags::IsSelectOverrideKeyPressed(bool space) const
{
    return Has(kCommand) && !Has(kControl) && !space;
}

bool PL_Keyboard::Flags::IsPaintOverrideKeyPressed(bool space) const
{
    return Has(kShift) && !Has(kControl) && !Has(kAlternate) && !Has(kCommand) && !space;
}

bool PL_Keyboard::Flags::IsPickerOverrideKeyPressed(bool space) const
{
    return Has(kAlternate) && !Has(kControl) && !Has(kShift) && !Has(kCommand) && !space && ConfigBool(UT_ConfigKey::kPickerOverrideKey);
}

bool PL_Keyboard::Flags::IsZoomOverrideKeyPressed(bool space) const
{
    // Alternate is not tested here, so holding it as well still selects zoom.
    return Has(kControl) && space && !Has(kShift) && !Has(kCommand) && !ConfigBool(UT_ConfigKey::kZoomCommandsDisabled);
}

bool PL_Keyboard::Flags::IsRotateOverrideKeyPressed(bool space) const
{
    return Has(kControl) && Has(kCommand) && !Has(kAlternate) && !Has(kShift) && !space && ConfigBool(UT_ConfigKey::kRotateOverrideKey);
}

bool PL_Keyboard::Flags::IsMoveOverrideKeyPressed(bool space) const
{
    return space && !Has(kControl) && !Has(kAlternate) && !Has(kShift) && !Has(kCommand) && !ConfigBool(UT_ConfigKey::kZoomCommandsDisabled);
}

bool PL_Keyboard::Key::modifierKey() const
{
    return m_code == Qt::Key_Shift || m_code == Qt::Key_Control || m_code == Qt::Key_Meta || m_code == Qt::Key_Alt;
}

bool PL_Keyboard::Key::leftArrowKey() const
{
    return m_code == Qt::Key_Left;
}

bool PL_Keyboard::Key::upArrowKey() const
{
    return m_code == Qt::Key_Up;
}

bool PL_Keyboard::Key::rightArrowKey() const
{
    return m_code == Qt::Key_Right;
}

bool PL_Keyboard::Key::downArrowKey() const
{
    return m_code == Qt::Key_Down;
}

bool PL_Keyboard::Key::escapeKey() const
{
    return m_code == Qt::Key_Escape;
}

bool PL_Keyboard::Key::deleteKey() const
{
    return m_code == Qt::Key_Backspace || m_code == Qt::Key_Delete;
}

bool PL_Keyboard::IsSpacePressed()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return false;
    // Parented to the application, so it goes with it; a new application
    // gets a new tracker.
    static QPointer<SpaceTracker> s_tracker;
    // The filter is installed by the first call, so tracking starts there and that call returns
    // false. QPointer turns null when the application deletes its child, which triggers a new
    // tracker instead of a dangling pointer.
    if (!s_tracker) {
        s_tracker = new SpaceTracker;
        s_tracker->setParent(app);
        app->installEventFilter(s_tracker);
    }
    return s_tracker->down;
}
