// Building a window from an XML view against QUiLoader building the same
// widgets from a Designer form.
//
// The window: 200 widgets in a grid of 20 rows and 10 columns, 40 each of
// labels with a text, push buttons with a text, horizontal sliders with a
// range and position, line edits with an alignment and a maximum length,
// and combo boxes. Ours reads the view file with VYX_View::parse into a fresh
// container; the peer reads the ".ui" file with QUiLoader::load. Both files
// are written once before the timed loops, and each iteration builds the
// whole window and destroys it again. After the timed loop, both windows are
// checked to hold the same 200 widgets at the same grid cells with the same
// texts and values.

#include "VYX_View.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QUiLoader>
#include <QWidget>

#include <cstdlib>
#include <memory>

namespace {
// The grid size is shared by both file writers, the description and the widget counter. Ten
// columns keep the five kinds even: each fills two whole columns, so 2 * 20 rows gives 40 widgets
// of a kind.
constexpr int kRows = 20;
constexpr int kColumns = 10;

// Cells carry no row or column number here; place comes from the order of the row and col
// elements. The names, texts and numbers must stay in step with UiFile(), since Describe()
// compares the two results as strings.
QByteArray ViewFile()
{
    QByteArray xml = "<view><layout margin=\"4\" spacing=\"2\">\n";
    for (int r = 0; r < kRows; ++r) {
        xml += "<row>";
        for (int c = 0; c < kColumns; ++c) {
            // The cell's number in row order, from 0 to 199, serves as name, text and slider
            // position: row 3, column 1 is 31 and becomes "w31" with the text "button 31".
            const QByteArray n = QByteArray::number(r * kColumns + c);
            xml += "<col>";
            switch (c % 5) {
            case 0:
                xml += "<text name=\"w" + n + "\" value=\"label " + n + "\"/>";
                break;
            case 1:
                xml += "<button name=\"w" + n + "\" text=\"button " + n + "\"/>";
                break;
            case 2:
                // From row 10 on the position passes the maximum: row 10, column 2 asks for 102 in
                // a range of 0 to 100. The form asks for the same number, so both sides must end
                // at the same limited value.
                xml += "<slider name=\"w" + n + "\" orientation=\"hor\" min=\"0\" max=\"100\" pos=\"" + n + "\"/>";
                break;
            case 3:
                xml += "<lineedit name=\"w" + n + "\" align=\"center\" maxlength=\"12\"/>";
                break;
            default:
                xml += "<combobox name=\"w" + n + "\"/>";
            }
            xml += "</col>";
        }
        xml += "</row>\n";
    }
    return xml + "</layout></view>\n";
}

QByteArray UiFile()
{
    // The four margins and the spacing repeat the view's margin="4" and spacing="2". Describe()
    // doesn't compare them, so a change on one side alone would go unnoticed.
    QByteArray ui = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\"><class>Form</class>"
                    "<widget class=\"QWidget\" name=\"Form\"><layout class=\"QGridLayout\" name=\"grid\">"
                    "<property name=\"spacing\"><number>2</number></property>"
                    "<property name=\"leftMargin\"><number>4</number></property>"
                    "<property name=\"topMargin\"><number>4</number></property>"
                    "<property name=\"rightMargin\"><number>4</number></property>"
                    "<property name=\"bottomMargin\"><number>4</number></property>\n";
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const QByteArray n = QByteArray::number(r * kColumns + c);
            ui += "<item row=\"" + QByteArray::number(r) + "\" column=\"" + QByteArray::number(c) + "\">";
            switch (c % 5) {
            case 0:
                ui += "<widget class=\"QLabel\" name=\"w" + n + "\"><property name=\"text\"><string>label " + n
                    + "</string></property></widget>";
                break;
            case 1:
                ui += "<widget class=\"QPushButton\" name=\"w" + n + "\"><property name=\"text\"><string>button " + n
                    + "</string></property></widget>";
                break;
            case 2:
                // The maximum stands before the value because a slider limits its value to the
                // range it has at that moment. With the default maximum of 99, a value of 102 set
                // first would stay at 99 instead of 100. The orientation is spelled out because a
                // plain QSlider is vertical.
                ui += "<widget class=\"QSlider\" name=\"w" + n
                    + "\"><property name=\"orientation\"><enum>Qt::Horizontal</enum></property>"
                      "<property name=\"maximum\"><number>100</number></property>"
                      "<property name=\"value\"><number>"
                    + n + "</number></property></widget>";
                break;
            case 3:
                ui += "<widget class=\"QLineEdit\" name=\"w" + n
                    + "\"><property name=\"alignment\"><set>Qt::AlignCenter</set></property>"
                      "<property name=\"maxLength\"><number>12</number></property></widget>";
                break;
            default:
                ui += "<widget class=\"QComboBox\" name=\"w" + n + "\"/>";
            }
            ui += "</item>\n";
        }
    }
    return ui + "</layout></widget></ui>\n";
}

// The members are initialised in the order they are declared, so the folder must stay above the
// two paths made from it. Its destructor deletes the directory together with both files.
struct Files
{
    QTemporaryDir folder;
    QString view = folder.filePath(QStringLiteral("view.xml"));
    QString ui = folder.filePath(QStringLiteral("form.ui"));
    Files()
    {
        // Each QFile closes at the end of its pass, which flushes the bytes before anything reads
        // them. A file that can't be opened or fully written ends the program, as there would be
        // nothing to measure.
        for (const auto& [path, bytes] : {std::pair {view, ViewFile()}, std::pair {ui, UiFile()}}) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                std::abort();
        }
    }
};

// The files are written on the first call and kept until the program exits. The benchmarks call
// this before their loops so that the writing isn't timed.
const Files& TheFiles()
{
    static const Files s_files;
    return s_files;
}

std::unique_ptr<QWidget> BuildView()
{
    auto window = std::make_unique<QWidget>();
    // The parser object is a temporary that is gone before the window is returned. If parsing
    // fails, the window is destroyed with whatever it already holds, and the caller gets null.
    if (!VYX_View(window.get(), window.get()).parse(TheFiles().view))
        return nullptr;
    return window;
}

// The file is opened anew on each call, so reading it is part of the measured time. The loader
// comes from the caller, which keeps its construction out of the loop. The loaded form has no
// parent, so the returned pointer is its sole owner.
std::unique_ptr<QWidget> LoadForm(QUiLoader& loader)
{
    QFile file(TheFiles().ui);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return std::unique_ptr<QWidget>(loader.load(&file));
}

// The texts and values of every cell, in grid order.
QStringList Describe(QWidget* window)
{
    QStringList cells;
    // A null window or one without a grid layout gives an empty list, which CheckSameWindows()
    // rejects by its size.
    auto* grid = window ? qobject_cast<QGridLayout*>(window->layout()) : nullptr;
    if (!grid)
        return cells;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            // Looking widgets up by cell checks their placement too. The form's row 0, column 0
            // gives "w0 label 0", and its row 10, column 2 gives "w102 1 100 100": horizontal,
            // maximum, limited value. An empty cell gives "- ?".
            QLayoutItem* item = grid->itemAtPosition(r, c);
            QWidget* w = item ? item->widget() : nullptr;
            QString cell = w ? w->objectName() : QStringLiteral("-");
            if (auto* label = qobject_cast<QLabel*>(w))
                cell += QLatin1Char(' ') + label->text();
            else if (auto* button = qobject_cast<QPushButton*>(w))
                cell += QLatin1Char(' ') + button->text();
            else if (auto* slider = qobject_cast<QSlider*>(w))
                cell += QStringLiteral(" %1 %2 %3")
                            .arg(slider->orientation())
                            .arg(slider->maximum())
                            .arg(slider->value());
            else if (auto* edit = qobject_cast<QLineEdit*>(w))
                cell += QStringLiteral(" %1 %2").arg(edit->alignment()).arg(edit->maxLength());
            else if (!qobject_cast<QComboBox*>(w))
                cell += QStringLiteral(" ?");
            cells.append(cell);
        }
    }
    return cells;
}

// Builds one more window of each kind outside the timed loop, so either benchmark can run alone
// and still be checked.
void CheckSameWindows(benchmark::State& state)
{
    QUiLoader loader;
    const std::unique_ptr<QWidget> ours = BuildView();
    const std::unique_ptr<QWidget> peer = LoadForm(loader);
    const QStringList a = Describe(ours.get());
    const QStringList b = Describe(peer.get());
    // The size test matters when both builds fail: two empty lists are equal and would otherwise
    // pass.
    if (a.size() != kRows * kColumns || a != b)
        state.SkipWithError("the view and the form built different windows");
}

void BM_XmlView(benchmark::State& state)
{
    TheFiles();
    for (auto _ : state) {
        // The window goes out of scope inside the loop, so each measured pass includes destroying
        // its widgets.
        std::unique_ptr<QWidget> window = BuildView();
        benchmark::DoNotOptimize(window.get());
    }
    state.counters["widgets"] = kRows * kColumns;
    CheckSameWindows(state);
}

void BM_QUiLoader(benchmark::State& state)
{
    TheFiles();
    // One loader serves all passes, so its setup is not counted against the form.
    QUiLoader loader;
    for (auto _ : state) {
        std::unique_ptr<QWidget> window = LoadForm(loader);
        benchmark::DoNotOptimize(window.get());
    }
    state.counters["widgets"] = kRows * kColumns;
    CheckSameWindows(state);
}

BENCHMARK(BM_XmlView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QUiLoader)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // The last argument, 0, keeps a platform the caller has already chosen. This has to come
    // before QApplication, which picks its platform while it is constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Widgets need a living QApplication, so it exists before any benchmark runs. It also takes
    // Qt's own options out of the arguments before the benchmark library reads the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
