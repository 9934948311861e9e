#pragma once

#include <QComboBox>

#include <vector>

// The curve-type combo: the kinds of curve the function can switch between
// (0 interpolation, 1 spline, 2 velocity based), in item order.
class CCurveTypeDlg : public QComboBox
{
    Q_OBJECT

public:
    explicit CCurveTypeDlg(QWidget* parent);

    void EnableCurveType(bool enabled, bool interpolation, bool spline, bool velocity);
    // The first item of that type; an absent type changes nothing.
    void SelectCurveType(int type);
    // The type of the current item; -1 without one.
    int CurrentCurveType() const;

private:
    std::vector<int> m_types;
};
