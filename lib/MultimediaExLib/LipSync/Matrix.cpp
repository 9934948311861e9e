/*
 * Stores a matrix as a table of row Vectors in the arena and computes log determinants on separate
 * arrays of doubles. CovDet copies the matrix and passes the copy to LogAbsDeterminant, which
 * factors it with LUDecompose and sums the logarithms of the diagonal. Read failures and zero rows
 * are raised through Error.
 */
#include "Matrix.h"

#include "LipSyncException.h"

#include <cmath>
#include <vector>

namespace LipSync {

// Negative sizes count as 0. The table size uses m_rows, so that member must stay declared before
// m_row.
Matrix::Matrix(int rows, int columns)
    : m_rows(rows > 0 ? rows : 0)
    , m_columns(columns > 0 ? columns : 0)
    , m_row(static_cast<Vector**>(ArenaCalloc(m_rows ? m_rows : 1, sizeof(Vector*))))
{
    for (int r = 0; r < m_rows; ++r)
        m_row[r] = new Vector(m_columns);
}

Matrix::~Matrix()
{
    // The rows go first, since their addresses are in the table freed afterwards.
    for (int r = 0; r < m_rows; ++r)
        delete m_row[r];
    ArenaFree(m_row);
}

void Matrix::Zero()
{
    for (int r = 0; r < m_rows; ++r)
        m_row[r]->Zero();
}

void Matrix::Read(std::istream& in)
{
    for (int r = 0; r < m_rows; ++r)
        m_row[r]->Read(in);
}

void Matrix::ReadSymMatrix(std::istream& in)
{
    // A 3 x 3 matrix takes six floats: three for row 1, two for row 2 and one for row 3. A short
    // stream throws, with the values read so far already stored.
    for (int r = 1; r <= m_rows; ++r) {
        for (int c = r; c <= m_columns; ++c) {
            float v;
            if (!in.read(reinterpret_cast<char*>(&v), sizeof v))
                Error(8, "ReadSymMatrix: Reading component %d of row %d", c, r);
            (*this)(r, c) = v;
            if (c <= m_rows && r <= m_columns)
                (*this)(c, r) = v;
        }
    }
}

namespace {

// Crout's decomposition with implicit row scaling and partial pivoting, in
// place on a row-major n x n copy.
void LUDecompose(std::vector<double>& a, int n)
{
    constexpr double kTiny = 1.0e-20;
    std::vector<double> scale(n);
    for (int i = 0; i < n; ++i) {
        double big = 0.0;
        for (int j = 0; j < n; ++j)
            big = std::max(big, std::fabs(a[i * n + j]));
        // Such a row would make the scale below a division by zero.
        if (big == 0.0)
            Error(9, "LUDecompose: Matrix is Singular");
        scale[i] = 1.0 / big;
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < j; ++i) {
            double sum = a[i * n + j];
            for (int k = 0; k < i; ++k)
                sum -= a[i * n + k] * a[k * n + j];
            a[i * n + j] = sum;
        }
        double big = 0.0;
        int imax = j;
        for (int i = j; i < n; ++i) {
            double sum = a[i * n + j];
            for (int k = 0; k < j; ++k)
                sum -= a[i * n + k] * a[k * n + j];
            a[i * n + j] = sum;
            // Pivots are compared relative to the largest value of their original row, so a row of
            // large numbers does not win by its units alone.
            const double dum = scale[i] * std::fabs(sum);
            if (dum >= big) {
                big = dum;
                imax = i;
            }
        }
        if (j != imax) {
            // The exchanges are not recorded and their sign is lost, so the result serves for the
            // absolute determinant only.
            for (int k = 0; k < n; ++k)
                std::swap(a[imax * n + k], a[j * n + k]);
            scale[imax] = scale[j];
        }
        // Keeps the division and the later logarithm finite. A 2 x 2 matrix of ones ends with the
        // pivots 1 and 1e-20, giving about -46.05.
        if (a[j * n + j] == 0.0)
            a[j * n + j] = kTiny;
        if (j != n - 1) {
            const double dum = 1.0 / a[j * n + j];
            for (int i = j + 1; i < n; ++i)
                a[i * n + j] *= dum;
        }
    }
}

} // namespace

double CovDet(const Matrix& m)
{
    const int n = m.Rows();
    // Starts as zeros, so columns the matrix lacks count as zero; columns beyond the row count are
    // ignored.
    std::vector<double> a(static_cast<std::size_t>(n) * n);
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n && c <= m.Columns(); ++c)
            a[(r - 1) * n + (c - 1)] = m(r, c);
    return LogAbsDeterminant(a, n);
}

double LogAbsDeterminant(std::vector<double>& a, int n)
{
    LUDecompose(a, n);
    double sum = 0.0;
    // Adding logarithms avoids overflow or underflow of the product. The rows (4, 2) and (2, 3)
    // leave the pivots 4 and 2, so the sum is ln 8, about 2.08.
    for (int i = 0; i < n; ++i)
        sum += std::log(std::fabs(a[i * n + i]));
    return sum;
}

} // namespace LipSync
