/*
 * Shows three radio buttons in one exclusive group, so checking one unchecks the others. The
 * projection number serves as text index, group id and array index alike. Clicks leave through
 * ProjectionClicked, while the setters go through Button, which turns a number out of range into
 * null.
 */
#include "CProjectionDlg.h"

#include "UT_LoadString.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>

CProjectionDlg::CProjectionDlg(QWidget* parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const char* const texts[] = {"IDS_SUI_PROJECTION_SN", "IDS_SUI_PROJECTION_WE", "IDS_SUI_PROJECTION_BF"};
    for (int projection = 0; projection < 3; ++projection) {
        auto* button
            = new QRadioButton(UT_LoadString(UT_String(texts[projection]), "SceneUI_Strings").ToQString(), this);
        button->setObjectName(QStringLiteral("projection%1").arg(projection));
        // The explicit id is what idClicked reports; without it the group would assign negative
        // ids of its own.
        m_group->addButton(button, projection);
        layout->addWidget(button);
        m_buttons[size_t(projection)] = button;
    }
    connect(m_group, &QButtonGroup::idClicked, this, &CProjectionDlg::ProjectionClicked);
}

QRadioButton* CProjectionDlg::Button(int projection) const
{
    return projection >= 0 && projection < 3 ? m_buttons[size_t(projection)] : nullptr;
}

void CProjectionDlg::EnableProjection(int projection, bool enable)
{
    if (QRadioButton* button = Button(projection))
        button->setEnabled(enable);
}

void CProjectionDlg::SelectProjection(int projection)
{
    // Checking from code does not raise idClicked, so ProjectionClicked stays silent here.
    if (QRadioButton* button = Button(projection))
        button->setChecked(true);
}
