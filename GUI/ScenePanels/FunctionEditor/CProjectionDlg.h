#pragma once

#include <QWidget>

#include <array>

class QButtonGroup;
class QRadioButton;

// The projection chooser of a motion path: which axis the 1-D editor shows.
class CProjectionDlg : public QWidget
{
    Q_OBJECT

public:
    enum enProjection_t : int
    {
        kSouthNorth = 0,
        kWestEast = 1,
        kBackFront = 2
    };

    explicit CProjectionDlg(QWidget* parent);

    // Other values than 0, 1 and 2 do nothing.
    void EnableProjection(int projection, bool enable);
    void SelectProjection(int projection);
    QRadioButton* Button(int projection) const;

Q_SIGNALS:
    void ProjectionClicked(int projection);

private:
    std::array<QRadioButton*, 3> m_buttons {};
    QButtonGroup* m_group = nullptr;
};
