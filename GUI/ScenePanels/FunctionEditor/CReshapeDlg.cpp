/*
 * Keeps one current form out of eight on a split tool button, whose arrow opens the menu and whose
 * face repeats the current form. Menu choices and button clicks both end in ReshapeClicked.
 * EnableReshape tracks the allowed forms as bits in m_enabled and moves the current form when it
 * becomes disabled.
 */
#include "CReshapeDlg.h"

#include "UT_LoadString.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

CReshapeDlg::CReshapeDlg(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("reshape"));
    m_button->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(m_button);
    for (int form = 0; form < kFormCount; ++form) {
        const UT_String id(QStringLiteral("IDS_SUI_RESHAPE_%1").arg(form));
        QAction* action = menu->addAction(UT_LoadString(id, "SceneUI_Strings").ToQString());
        m_actions[form] = action;
        connect(action, &QAction::triggered, this, [this, form] {
            // The form is made current before the signal, so a slot reading GetReshapeForm already
            // sees the new one.
            SetReshapeForm(form);
            Q_EMIT ReshapeClicked(form);
        });
    }
    m_button->setMenu(menu);
    connect(m_button, &QToolButton::clicked, this, [this] {
        if (m_current >= 0)
            Q_EMIT ReshapeClicked(m_current);
    });
    layout->addWidget(m_button);
    // Has to come after the loop, since it takes the button's icon and text from the stored
    // action.
    SetReshapeForm(0);
}

QAction* CReshapeDlg::GetAction(int form) const
{
    const auto found = m_actions.find(form);
    return found == m_actions.end() ? nullptr : found->second;
}

void CReshapeDlg::SetReshapeForm(int form)
{
    if (form < 0 || form >= kFormCount)
        return;
    m_current = form;
    m_currentAction = GetAction(form);
    if (m_currentAction) {
        m_button->setIcon(m_currentAction->icon());
        m_button->setText(m_currentAction->text());
    }
}

bool CReshapeDlg::IsReshapeEnabled(int form) const
{
    return form >= 0 && form < kFormCount && (m_enabled & (1u << form)) != 0;
}

void CReshapeDlg::EnableReshape(int form, bool enable)
{
    if (form < 0 || form >= kFormCount)
        return;
    // One bit per form: disabling form 3 while all are enabled turns 0xff into 0xf7.
    if (enable)
        m_enabled = uint8_t(m_enabled | (1u << form));
    else
        m_enabled = uint8_t(m_enabled & ~(1u << form));
    if (QAction* action = GetAction(form))
        action->setEnabled(enable);
    // Leaves the state where every form was disabled: the first one enabled again becomes current.
    if (enable && m_current < 0) {
        SetReshapeForm(form);
        m_button->setEnabled(true);
    }
    if (enable || form != m_current)
        return;
    // The form's bit is already cleared, so the search cannot find it again. The lowest enabled
    // form takes over; if there is none, m_current stays -1 and the button is disabled.
    m_current = -1;
    m_currentAction = nullptr;
    for (int other = 0; other < kFormCount; ++other)
        if (IsReshapeEnabled(other)) {
            SetReshapeForm(other);
            break;
        }
    m_button->setEnabled(m_current >= 0);
}
