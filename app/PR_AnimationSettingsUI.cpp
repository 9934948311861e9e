#include "PR_AnimationSettingsUI.h"

#include "PR_Preferences.h"
#include "UT_String.h"

#include <QDialog>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdint>

namespace {

// The validators let a text through that could still become valid as the
// user types ("9999" on the way to "999"): a value above the field's range
// reads as its largest.
int Value(const QLineEdit* edit)
{
    if (!edit)
        return 0;
    const int value = edit->text().toInt();
    const auto* range = qobject_cast<const QIntValidator*>(edit->validator());
    return range && value > range->top() ? range->top() : value;
}

void ShowValue(QLineEdit* edit, int value)
{
    if (edit)
        edit->setText(QString::number(value));
}

} // namespace

PR_AnimationSettingsUI::PR_AnimationSettingsUI(PR_Preferences* preferences, QWidget* parent)
    : UI_DialogController(parent, "Animation Settings")
    , m_preferences(preferences)
{
    LoadDialog("forms/PR_AnimationSettingsDlg.ui", parent, true);
    QDialog* dialog = Dialog();
    m_frameRateEdit = dialog->findChild<QLineEdit*>(QStringLiteral("m_frameRateEdit"));
    m_cameraWidthEdit = dialog->findChild<QLineEdit*>(QStringLiteral("m_cameraWidthEdit"));
    m_cameraHeightEdit = dialog->findChild<QLineEdit*>(QStringLiteral("m_cameraHeightEdit"));
    m_setAsDefaultButton = dialog->findChild<QPushButton*>(QStringLiteral("m_setAsDefaultButton"));
    const std::pair<QLineEdit*, int> limits[]
        = {{m_frameRateEdit, 100}, {m_cameraWidthEdit, 2048}, {m_cameraHeightEdit, 2048}};
    for (const auto& [edit, top] : limits)
        if (edit)
            edit->setValidator(new QIntValidator(1, top, edit));
    if (m_setAsDefaultButton)
        connect(m_setAsDefaultButton, &QPushButton::clicked, this, &PR_AnimationSettingsUI::OnSetAsDefault);
    InstallOKCancelButtons(UT_String(u"m_OKCancelButtons"));
}

void PR_AnimationSettingsUI::SetFrameRate(int rate)
{
    ShowValue(m_frameRateEdit, rate);
}

int PR_AnimationSettingsUI::GetFrameRate() const
{
    return Value(m_frameRateEdit);
}

void PR_AnimationSettingsUI::SetCameraWidth(int width)
{
    ShowValue(m_cameraWidthEdit, width);
}

int PR_AnimationSettingsUI::GetCameraWidth() const
{
    return Value(m_cameraWidthEdit);
}

void PR_AnimationSettingsUI::SetCameraHeight(int height)
{
    ShowValue(m_cameraHeightEdit, height);
}

int PR_AnimationSettingsUI::GetCameraHeight() const
{
    return Value(m_cameraHeightEdit);
}

void PR_AnimationSettingsUI::OnSetAsDefault()
{
    if (!m_preferences)
        return;
    // The stored animation settings are what every new project starts from
    // and what the preferences write back when the program ends.
    m_preferences->SetAnimFrameRate(uint32_t(std::max(GetFrameRate(), 0)));
    // An emptied size field would give new projects a camera of no size.
    if (const int width = GetCameraWidth(); width > 0)
        m_preferences->m_cameraWidth = width;
    if (const int height = GetCameraHeight(); height > 0)
        m_preferences->m_cameraHeight = height;
}
