#pragma once

#include <QComboBox>

#include <vector>

// The curve picker: which function of the level the editor shows, by
// function type in item order.
class CCurvePickerDlg : public QComboBox
{
    Q_OBJECT

public:
    enum enSet_t : int
    {
        kCameraSet = 1,
        kPegSet = 2,
        kElementSet = 3
    };

    explicit CCurvePickerDlg(QWidget* parent);

    void EnableCurvePicker(bool enabled, int set, bool hideVertical);
    void SelectCurve(int type);
    int CurrentCurve() const;

private:
    std::vector<int> m_types;
};
