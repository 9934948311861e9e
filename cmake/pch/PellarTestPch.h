// The precompiled header of the test programs: GoogleTest, whose headers
// every test source parses, and the standard headers nearly all include.
// Nothing more with g++: it reads the whole precompiled header for every
// source, and adding the Qt Core headers (to 170 MB) made test sources slower
// than with none.
// Sources still include what they use: the build without precompiled headers
// (-DPELLAR_PRECOMPILED_HEADERS=OFF) must keep compiling.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// clang loads only the declarations a source uses: with it, the Qt classes
// the tests drive and check come precompiled too (a sixth to a third of the
// time of a GUI library's test sources).
#if defined(__clang__)
#include "PellarPch.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#endif
