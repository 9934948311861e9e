/*
 * Provides the application object, the files, the captured Qt messages and the built views that
 * tests work with. Captured messages and the previous handler sit in file-level variables, so only
 * one catcher may live at a time: a second would clear the lines and overwrite the saved handler.
 * A view goes from text to file to a fresh widget, where it is looked up by name.
 */
#include "VYX_TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QStringList>

namespace vyx::test {
namespace {
QStringList s_lines;
QtMessageHandler s_previous = nullptr;

void Collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    s_lines.append(message);
}
} // namespace

void EnsureApplication()
{
    if (qApp)
        return;
    // QApplication refers to argc and argv for as long as it lives, so they are static.
    static int argc = 1;
    static char name[] = "XmlViewBuilder_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
}

QString ToQString(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

QString WriteFile(const std::filesystem::path& folder, const QString& name, const QByteArray& text)
{
    const QString path = ToQString(folder / name.toStdString());
    // Opened without text translation, so UTF-16 bytes arrive unchanged; the file is closed on
    // return and can be read at once.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

void WritePng(const std::filesystem::path& folder, const QString& name, int width, int height, Qt::GlobalColor color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    image.save(ToQString(folder / name.toStdString()), "PNG");
}

DiagnosticsCatcher::DiagnosticsCatcher()
{
    s_lines.clear();
    s_previous = qInstallMessageHandler(Collect);
}

DiagnosticsCatcher::~DiagnosticsCatcher()
{
    qInstallMessageHandler(s_previous);
}

const QStringList& DiagnosticsCatcher::lines() const
{
    return s_lines;
}

} // namespace vyx::test

#include "VYX_View.h"

#include <gtest/gtest.h>

namespace vyx::test {

bool BuiltView::build(const QByteArray& body)
{
    const QString path = WriteFile(folder.path(), QStringLiteral("view.xml"), "<view>" + body + "</view>");
    const QString before = QDir::currentPath();
    result = VYX_View(widget.get(), widget.get()).parse(path);
    // Building a view never moves the process's current directory.
    EXPECT_EQ(QDir::currentPath(), before);
    return result;
}

std::array<int, 4> BuiltView::cell(const char* name) const
{
    std::array<int, 4> position {-1, -1, -1, -1};
    QWidget* found = child(name);
    // findChild also searches nested widgets, but indexOf knows just the grid's own items, so a
    // deeper widget gives -1 four times, like a missing one.
    const int index = found && grid() ? grid()->indexOf(found) : -1;
    if (index >= 0)
        grid()->getItemPosition(index, &position[0], &position[1], &position[2], &position[3]);
    return position;
}

} // namespace vyx::test
