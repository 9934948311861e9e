// The precompiled header of the libraries, the program, the benchmarks and
// the fuzz targets (clang only: see cmake/PellarBuildSpeed.cmake). The
// standard headers and the Qt classes most sources include: parsing them was
// most of the time of a source.
// clang loads only the declarations a source uses, so a header here that a
// source never includes costs it next to nothing; g++ would read all of it.
// Sources still include what they use: builds without it (g++,
// -DPELLAR_PRECOMPILED_HEADERS=OFF) must keep compiling.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QWidget>
