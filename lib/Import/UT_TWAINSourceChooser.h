#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;
class QLabel;
class QPushButton;

// Lets the user pick a scanner from the devices found. The search runs
// elsewhere; the list says it is searching until SetDevices fills it.
class UT_TWAINSourceChooser : public QDialog
{
public:
    explicit UT_TWAINSourceChooser(QWidget* parent = nullptr);

    // Labels shown, one a device, in order; `current` is selected.
    void SetDevices(const QStringList& labels, int current);
    // The chosen row, -1 when none.
    int GetChosen() const;

private:
    QListWidget* m_list;
    QLabel* m_status;
    QPushButton* m_ok;
};
