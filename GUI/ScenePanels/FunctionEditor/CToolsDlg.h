#pragma once

#include "SUI_FECommon.h"

#include <QWidget>

#include <array>

class QToolButton;

// The tools of the function editor, one button per tool; ToolClicked
// announces a click.
class CToolsDlg : public QWidget
{
    Q_OBJECT

public:
    explicit CToolsDlg(QWidget* parent);

    void SetIs1DEditor(bool oneD) { m_is1D = oneD; }
    bool Is1DEditor() const { return m_is1D; }
    // A tool outside 0 to 7 has no button and does nothing.
    void ToggleButton(int tool, bool checked);
    void EnableButton(int tool, bool enable);
    void ShowButton(int tool, bool show);
    QToolButton* GetToolId(int tool) const;

Q_SIGNALS:
    void ToolClicked(SUI_FECommon::enFEDTools_t tool);

private:
    bool m_is1D = false;
    std::array<QToolButton*, SUI_FECommon::kToolCount> m_buttons {};
};
