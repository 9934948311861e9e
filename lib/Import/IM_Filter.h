#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// One convolution kernel of the tracing filters, with its filter id.
class IM_FilterContainer
{
public:
    // Bit values, so that a list of filters fits in one integer.
    enum eFilter : int32_t
    {
        kNoStorage = 1,
        kCrossBlur = 2,
        kBoxBlur = 4,
        kSharpen = 32,
        kStrongSharpen = 128
    };

    // Reserves columns x rows entries, all zero.
    IM_FilterContainer(eFilter id, int columns, int rows);
    virtual ~IM_FilterContainer() = default;

    // Copies columns x rows values, row after row.
    void Set(const float* values);

    eFilter GetId() const { return m_id; }
    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }
    const float* GetKernel() const { return m_kernel.get(); }

private:
    std::unique_ptr<float[]> m_kernel;
    int m_columns = 0;
    int m_rows = 0;
    eFilter m_id;
};

// The fixed set of 3 x 3 kernels a bitmap goes through before it is traced:
// blurs close small gaps, sharpens firm up lines. Every kernel sums to one,
// so a uniform area keeps its value.
class IM_Filter
{
public:
    IM_Filter();
    virtual ~IM_Filter() = default;
    IM_Filter(const IM_Filter&) = delete;
    IM_Filter& operator=(const IM_Filter&) = delete;

    // The kernel with the id; null for any other id.
    const IM_FilterContainer* GetFilter(IM_FilterContainer::eFilter id) const;
    const std::vector<std::unique_ptr<IM_FilterContainer>>& GetFilters() const { return m_filters; }

private:
    void createFilters();

    std::vector<std::unique_ptr<IM_FilterContainer>> m_filters;
};
