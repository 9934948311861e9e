#pragma once

#include <QWidget>

class QPushButton;

// The Cancel and OK pair of every dialog form ("m_OKCancelButtons"): two
// buttons of one size side by side, Cancel on the left, OK on the right and
// default. The pair keeps a fixed size of exactly two buttons.
class UI_OKCancelButtons : public QWidget
{
    Q_OBJECT

public:
    UI_OKCancelButtons(QWidget* parent, const char* name);

    QSize sizeHint() const override;
    // The background colour of the pair and of both buttons.
    virtual void setPaletteBackgroundColor(const QColor& colour);

    // OK default and auto-default, or neither.
    void SetOKDefault(bool on);

    QPushButton* OKButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

Q_SIGNALS:
    void clickedOK();
    void clickedCancel();

public Q_SLOTS:
    void EnableBtnOK(bool enable);
    void EnableBtnCancel(bool enable);

private:
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QSize m_size;
};
