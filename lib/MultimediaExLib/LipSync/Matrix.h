#pragma once

#include "Vector.h"

#include <vector>

namespace LipSync {

// A matrix of single-precision values addressed (1, 1) to (rows, columns);
// every row is a Vector of the column count.
class Matrix : public virtual LipsyncMemoryManagerObject
{
public:
    Matrix(int rows, int columns);
    ~Matrix() override;
    Matrix(const Matrix&) = delete;
    Matrix& operator=(const Matrix&) = delete;

    int Rows() const { return m_rows; }
    int Columns() const { return m_columns; }
    Vector& Row(int r) { return *m_row[r - 1]; }
    const Vector& Row(int r) const { return *m_row[r - 1]; }
    float& operator()(int r, int c) { return (*m_row[r - 1])(c); }
    float operator()(int r, int c) const { return (*m_row[r - 1])(c); }

    void Zero();
    // Reads the rows in order, each as a vector.
    void Read(std::istream& in);
    // Reads the upper triangle row by row and mirrors it.
    void ReadSymMatrix(std::istream& in);

private:
    int32_t m_rows;
    int32_t m_columns;
    Vector** m_row;
};

class SMatrix : public Matrix, public Shared
{
public:
    SMatrix(int rows, int columns)
        : Matrix(rows, columns)
    { }
};

// The natural logarithm of |det(m)|, by an LU decomposition of a copy.
// A row of zeros is fatal.
double CovDet(const Matrix& m);
// The same on a row-major n x n array of doubles, decomposed in place.
double LogAbsDeterminant(std::vector<double>& a, int n);

} // namespace LipSync
