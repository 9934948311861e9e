#include "GUT_KeyPressValidator.h"

#include <QEvent>
#include <QWidget>

GUT_KeyPressValidator* GUT_KeyPressValidator::GetInstance()
{
    static GUT_KeyPressValidator* s_instance = new GUT_KeyPressValidator;
    return s_instance;
}

bool GUT_KeyPressValidator::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::Shortcut)
        return false;
    // A key reaches the window before the window hands it to its focus
    // widget: the widget decides.
    if (!watched->isWidgetType() && watched->isWindowType())
        return false;
    if (CanArm() && !watched->inherits("QLineEdit") && !QWidget::keyboardGrabber())
        Arm();
    return false;
}
