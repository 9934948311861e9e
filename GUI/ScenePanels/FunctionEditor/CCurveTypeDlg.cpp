/*
 * Offers only the curve kinds the caller allows and maps item positions back to type numbers.
 * EnableCurveType rebuilds the items and m_types in step, and the other methods look types up
 * there, so a position must not be taken for a type.
 */
#include "CCurveTypeDlg.h"

#include "UT_LoadString.h"

#include <algorithm>
#include <utility>

namespace {

QString feCurveText(const char* id, const char* table)
{
    return UT_LoadString(UT_String(id), table).ToQString();
}

int feIndexOf(const std::vector<int>& types, int type)
{
    const auto found = std::find(types.begin(), types.end(), type);
    return found == types.end() ? -1 : int(found - types.begin());
}

} // namespace

CCurveTypeDlg::CCurveTypeDlg(QWidget* parent)
    : QComboBox(parent)
{ }

void CCurveTypeDlg::EnableCurveType(bool enabled, bool interpolation, bool spline, bool velocity)
{
    setEnabled(enabled);
    clear();
    m_types.clear();
    const std::pair<bool, const char*> items[]
        = {{interpolation, "IDS_SUI_INTERPOLATION"}, {spline, "IDS_SUI_SPLINE"}, {velocity, "IDS_SUI_VELOCITY_BASE"}};
    // With interpolation off and the other two on, m_types becomes {1, 2}, so item 0 stands for
    // type 1. With all three off the combo stays empty and CurrentCurveType returns -1.
    for (int type = 0; type < 3; ++type)
        if (items[type].first) {
            m_types.push_back(type);
            addItem(feCurveText(items[type].second, "SceneUI_Strings"));
        }
}

void CCurveTypeDlg::SelectCurveType(int type)
{
    if (const int index = feIndexOf(m_types, type); index >= 0)
        setCurrentIndex(index);
}

int CCurveTypeDlg::CurrentCurveType() const
{
    const int index = currentIndex();
    return index >= 0 && index < int(m_types.size()) ? m_types[size_t(index)] : -1;
}
