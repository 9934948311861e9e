#pragma once

#include "TL_ButtonImplementation.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QPushButton>
class QWidget;

// A flat push button of the Qt back end. A click notifies the listeners of
// its visual control. Sizes asked for grow by one pixel each way, so that
// the button covers the cell edges its pane draws around it.
class TL_ButtonQT : public QObject, public TL_ButtonImplementation
{
    Q_OBJECT

public:
    TL_ButtonQT();
    ~TL_ButtonQT() override;

    void SetSize(int width, int height) override;
    void SetPosition(int x, int y) override;
    void SetName(const UT_String& name) override;
    bool IsPushed() const override;
    void Activate(bool enabled) override;

    // Made by the window when it makes its widget; owned by `parent`.
    void CreateQTVisualControl(QWidget* parent, int index);
    QPushButton* GetWidget() const { return m_button.data(); }

public Q_SLOTS:
    void onClicked();

private:
    QPointer<QPushButton> m_button;
    QString m_name;
    bool m_enabled = true;
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
};
