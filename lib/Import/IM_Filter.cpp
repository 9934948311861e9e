/*
 * Builds four kernels in the constructor and hands them out by id; each container owns its values,
 * and callers get borrowed pointers that live as long as the IM_Filter.
 */
#include "IM_Filter.h"

#include <algorithm>

IM_FilterContainer::IM_FilterContainer(eFilter id, int columns, int rows)
    : m_columns(std::max(columns, 0))
    , m_rows(std::max(rows, 0))
    , m_id(id)
{
    // The sizes are clamped to zero before this, since a negative int would turn into a huge
    // size_t.
    m_kernel = std::make_unique<float[]>(size_t(m_columns) * size_t(m_rows));
}

void IM_FilterContainer::Set(const float* values)
{
    std::copy(values, values + size_t(m_columns) * size_t(m_rows), m_kernel.get());
}

IM_Filter::IM_Filter()
{
    createFilters();
}

void IM_Filter::createFilters()
{
    const float ninth = 1.0f / 9.0f;
    const float box[9] = {ninth, ninth, ninth, ninth, ninth, ninth, ninth, ninth, ninth};
    const float cross[9] = {0.0f, 0.2f, 0.0f, 0.2f, 0.2f, 0.2f, 0.0f, 0.2f, 0.0f};
    const float sharpen[9] = {0.0f, -1.0f, 0.0f, -1.0f, 5.0f, -1.0f, 0.0f, -1.0f, 0.0f};
    // The strong kernel still sums to one: four corners of 1/9, four edges of -8/9 and 37/9 in the
    // middle give (4 - 32 + 37) / 9 = 1.
    const float e = -8.0f / 9.0f;
    const float strong[9] = {ninth, e, ninth, e, 37.0f / 9.0f, e, ninth, e, ninth};
    const struct
    {
        IM_FilterContainer::eFilter id;
        const float* kernel;
    } kernels[] = {{IM_FilterContainer::kBoxBlur, box}, {IM_FilterContainer::kCrossBlur, cross},
        {IM_FilterContainer::kSharpen, sharpen}, {IM_FilterContainer::kStrongSharpen, strong}};
    for (const auto& entry : kernels) {
        auto filter = std::make_unique<IM_FilterContainer>(entry.id, 3, 3);
        filter->Set(entry.kernel);
        m_filters.push_back(std::move(filter));
    }
}

const IM_FilterContainer* IM_Filter::GetFilter(IM_FilterContainer::eFilter id) const
{
    for (const auto& filter : m_filters)
        if (filter->GetId() == id)
            return filter.get();
    return nullptr;
}
