#pragma once

#include "TL_ScrollBarImplementation.h"

#include <QObject>
#include <QPointer>

#include <QScrollBar>
class QWidget;

// A scroll bar of the Qt back end. The timeline scrolls by wheel, by
// automatic scrolling and by program, so the Qt bar is made hidden and
// takes no room (thickness 0). Changes made by program block the bar's
// signals; the wheel's actions do not, so they reach the scroll control.
class TL_ScrollBarQT : public QObject, public TL_ScrollBarImplementation
{
    Q_OBJECT

public:
    TL_ScrollBarQT();
    ~TL_ScrollBarQT() override;

    void SetSize(int width, int height) override;
    void SetPosition(int x, int y) override;
    void SetOrientation(Orientation orientation) override;
    void SetRange(int range) override;
    int GetScrollPosition() override;
    void SetBarSize(int size) override;
    void SetScrollPosition(int position) override;
    void SetScrollIncrement(int increment) override;
    int GetOrientedWidth() override { return 0; }

    // Made by the window when it makes its widget; owned by `parent`.
    void CreateQTVisualControl(QWidget* parent, int index);
    // `count` single steps (or pages) forward, or back when negative.
    void scrollWidget(int count, bool single);
    Orientation GetOrientation() const;
    QScrollBar* GetWidget() const { return m_bar.data(); }

public Q_SLOTS:
    void onValueChanged(int value);

private:
    QPointer<QScrollBar> m_bar;
    Qt::Orientation m_orientation = Qt::Horizontal;
    int m_range = 0;
    int m_barSize = -1;
    int m_singleStep = 1;
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
};
