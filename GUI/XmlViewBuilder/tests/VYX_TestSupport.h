#pragma once

#include "TestTempDir.h"

#include <QString>

#include <array>

#include <filesystem>

class QWidget;

namespace vyx::test {

// The application object the widgets need, made once per test process.
void EnsureApplication();

// Writes `text` into `folder`/`name` and returns the file's path.
QString WriteFile(const std::filesystem::path& folder, const QString& name, const QByteArray& text);

// An image of one colour written as PNG.
void WritePng(const std::filesystem::path& folder, const QString& name, int width, int height, Qt::GlobalColor color);

// Collects the developer diagnostics written while it lives.
class DiagnosticsCatcher
{
public:
    DiagnosticsCatcher();
    ~DiagnosticsCatcher();
    const QStringList& lines() const;
};

QString ToQString(const std::filesystem::path& path);

} // namespace vyx::test

#include <QDir>
#include <QGridLayout>
#include <QWidget>

#include <memory>

namespace vyx::test {

// A view file written into a temporary folder and built into a fresh
// widget (owner and container at once).
struct BuiltView
{
    pellar::test::TestTempDir folder;
    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
    bool result = false;

    // Writes the view "<view>" + body + "</view>" as view.xml and builds it.
    bool build(const QByteArray& body);
    QGridLayout* grid() const { return qobject_cast<QGridLayout*>(widget->layout()); }
    QWidget* child(const char* name) const { return widget->findChild<QWidget*>(QString::fromLatin1(name)); }
    // Row, column, row span and column span of a named cell.
    std::array<int, 4> cell(const char* name) const;
};

} // namespace vyx::test
