#pragma once

#include <QWidget>

// An owner widget whose slots views connect their widgets to.
class VYX_TestOwner : public QWidget
{
    Q_OBJECT
public:
    int played = 0;
    int selectedTab = -1;

public Q_SLOTS:
    void OnPlay() { ++played; }
    void OnTab(int index) { selectedTab = index; }
};
