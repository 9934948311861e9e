#pragma once

#include <QWidget>

#include <cstdint>
#include <map>

class QAction;
class QToolButton;

// The reshape chooser: a tool button showing the current form with a menu
// of the eight forms (0 constant, 1 to 7 the function's reshape forms).
class CReshapeDlg : public QWidget
{
    Q_OBJECT

public:
    enum enReshape_t : int
    {
        kConstant = 0,
        kFormCount = 8
    };

    explicit CReshapeDlg(QWidget* parent);

    void SetReshapeForm(int form);
    // -1 when every form is disabled.
    int GetReshapeForm() const { return m_current; }
    void EnableReshape(int form, bool enable);
    bool IsReshapeEnabled(int form) const;
    QAction* GetAction(int form) const;
    QToolButton* Button() const { return m_button; }

Q_SIGNALS:
    // The form chosen from the menu or clicked on the button.
    void ReshapeClicked(int form);

private:
    QToolButton* m_button = nullptr;
    int m_current = 0;
    QAction* m_currentAction = nullptr;
    std::map<int, QAction*> m_actions;
    uint8_t m_enabled = 0xff;
};
