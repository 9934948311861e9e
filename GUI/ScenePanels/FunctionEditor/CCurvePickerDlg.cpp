/*
 * Fills a combo box with the curves that suit a kind of level and translates between item
 * positions and function type numbers. EnableCurvePicker rebuilds the items and m_types together;
 * SelectCurve and CurrentCurve then rely on both having the same order.
 */
#include "CCurvePickerDlg.h"

#include "UT_LoadString.h"

#include <algorithm>
#include <utility>

CCurvePickerDlg::CCurvePickerDlg(QWidget* parent)
    : QComboBox(parent)
{ }

void CCurvePickerDlg::EnableCurvePicker(bool enabled, int set, bool hideVertical)
{
    clear();
    m_types.clear();
    std::vector<std::pair<int, const char*>> items;
    int selected = 0;
    if (set == kCameraSet) {
        items = {{6, "IDS_SUI_FOV"}};
        selected = 6;
    } else if (set == kPegSet || set == kElementSet) {
        items = {{7, "IDS_SUI_MOTION_PATH"}, {8, "IDS_SUI_PIVOT_PATH"}, {5, "IDS_SUI_VELOCITY"},
            {3, "IDS_SUI_ROTATION"}, {4, "IDS_SUI_SHEARING"}, {2, "IDS_SUI_HSCALE"}, {1, "IDS_SUI_VSCALE"}};
        if (set == kElementSet)
            items.erase(items.begin() + 1);
        // Relies on type 1 being the last entry of the list.
        if (hideVertical)
            items.pop_back();
        selected = 7;
    } else {
        items = {{0, "IDS_SUI_NO_FCT"}};
    }
    for (const auto& item : items) {
        // The type goes in before the item, because adding the first item makes it current and
        // signals at once; a slot calling CurrentCurve then finds its type.
        m_types.push_back(item.first);
        addItem(UT_LoadString(UT_String(item.second)).ToQString());
    }
    SelectCurve(selected);
    setEnabled(enabled);
}

void CCurvePickerDlg::SelectCurve(int type)
{
    const auto found = std::find(m_types.begin(), m_types.end(), type);
    if (found != m_types.end())
        setCurrentIndex(int(found - m_types.begin()));
}

int CCurvePickerDlg::CurrentCurve() const
{
    const int index = currentIndex();
    return index >= 0 && index < int(m_types.size()) ? m_types[size_t(index)] : -1;
}
