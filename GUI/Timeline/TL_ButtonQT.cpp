/*
 * Keeps a button's geometry, name and enabled state so that they can be set before the Qt widget
 * exists. The setters store each value and also apply it to a live widget; CreateQTVisualControl
 * applies the stored values to a new one. Clicks go to the listeners of the attached control.
 */
#include "TL_ButtonQT.h"

#include "TL_QtGuard.h"
#include "TL_VisualControl.h"
#include "UT_String.h"

#include <QPushButton>

TL_ButtonQT::TL_ButtonQT() = default;

TL_ButtonQT::~TL_ButtonQT() = default;

void TL_ButtonQT::SetSize(int width, int height)
{
    // The stored size is already one larger each way, so 20 by 15 becomes 21 by 16 and
    // CreateQTVisualControl must not add it again.
    m_width = width + 1;
    m_height = height + 1;
    if (m_button)
        m_button->resize(m_width, m_height);
}

void TL_ButtonQT::SetPosition(int x, int y)
{
    m_x = x;
    m_y = y;
    if (m_button)
        m_button->move(x, y);
}

void TL_ButtonQT::SetName(const UT_String& name)
{
    m_name = name.ToQString();
    if (m_button)
        m_button->setWindowTitle(m_name);
}

bool TL_ButtonQT::IsPushed() const
{
    // Without a widget the button counts as not pushed.
    return m_button && m_button->isDown();
}

void TL_ButtonQT::Activate(bool enabled)
{
    m_enabled = enabled;
    if (m_button)
        m_button->setEnabled(enabled);
}

void TL_ButtonQT::CreateQTVisualControl(QWidget* parent, int)
{
    auto* button = new QPushButton(parent);
    m_button = button;
    button->setObjectName(m_name);
    button->move(m_x, m_y);
    button->resize(m_width, m_height);
    button->setWindowTitle(m_name);
    button->setFlat(true);
    button->setEnabled(m_enabled);
    connect(button, &QPushButton::clicked, this, &TL_ButtonQT::onClicked);
}

void TL_ButtonQT::onClicked()
{
    TL_RunGuarded("timeline button", [this] {
        // A click with no control attached is ignored.
        if (TL_VisualControl* control = GetVisualControl())
            control->NotifyListeners(0);
    });
}
