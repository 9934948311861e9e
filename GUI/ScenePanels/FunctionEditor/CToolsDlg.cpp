/*
 * Builds a row of tool buttons and reports each click with its tool number. That number indexes
 * the text table and m_buttons alike. The owner drives the checked, enabled and visible states
 * through the setters, which find the button with GetToolId and ignore a number without one.
 */
#include "CToolsDlg.h"

#include "UT_LoadString.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

// Indexed by tool number, so the order must follow the tool enum and there must be an entry for
// every tool below kToolCount.
const char* const kFeToolTexts[]
    = {"IDS_SUI_TOOL_SELECT", "IDS_SUI_TOOL_ZOOM", "IDS_SUI_TOOL_HAND", "IDS_SUI_TOOL_GRID", "IDS_SUI_TOOL_RESET_VIEW",
        "IDS_SUI_TOOL_ADD_KEY", "IDS_SUI_TOOL_DELETE_KEY", "IDS_SUI_TOOL_LOCK_IN_TIME"};

} // namespace

CToolsDlg::CToolsDlg(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int tool = 0; tool < SUI_FECommon::kToolCount; ++tool) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("tool%1").arg(tool));
        button->setText(UT_LoadString(UT_String(kFeToolTexts[tool]), "SceneUI_Strings").ToQString());
        // Select, zoom and hand are modes; grid and lock show a state.
        button->setCheckable(tool <= SUI_FECommon::kGrid || tool == SUI_FECommon::kLockInTime);
        layout->addWidget(button);
        m_buttons[size_t(tool)] = button;
        // A checkable button has already toggled itself when this runs. No group links the mode
        // buttons, so the others stay checked until ToggleButton clears them.
        connect(button, &QToolButton::clicked, this,
            [this, tool] { Q_EMIT ToolClicked(SUI_FECommon::enFEDTools_t(tool)); });
    }
    layout->addStretch(1);
}

QToolButton* CToolsDlg::GetToolId(int tool) const
{
    return tool >= 0 && tool < SUI_FECommon::kToolCount ? m_buttons[size_t(tool)] : nullptr;
}

void CToolsDlg::ToggleButton(int tool, bool checked)
{
    // setChecked does not raise clicked, so no ToolClicked follows and a slot may call this
    // freely.
    if (QToolButton* button = GetToolId(tool))
        button->setChecked(checked);
}

void CToolsDlg::EnableButton(int tool, bool enable)
{
    if (QToolButton* button = GetToolId(tool))
        button->setEnabled(enable);
}

void CToolsDlg::ShowButton(int tool, bool show)
{
    if (QToolButton* button = GetToolId(tool))
        button->setVisible(show);
}
