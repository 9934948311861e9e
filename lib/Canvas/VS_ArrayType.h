#pragma once

#include <vector>

// The growable arrays of the canvas layer.
template <class T> class VS_ArrayType : public std::vector<T>
{
public:
    using std::vector<T>::vector;
};
