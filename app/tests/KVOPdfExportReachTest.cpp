// The drawing PDF export as a user reaches it: a stroke drawn on the
// canvas, the File menu's entry, the save dialog answered, the file written
// and announced.
#include "KVOAppTestSupport.h"
#include "KVOCanvasImplementation.h"
#include "KVOEditorEnvironment.h"
#include "KVOMainWindow.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <string>
#include <vector>

using namespace kvotest;

namespace {

// Adds an answer to the save dialog that is set up before the dialog exists and polls for it.
class PdfExportReachTest : public AppTest
{
protected:
    // Answers the save dialog with `path` in its file name field and Return.
    void AnswerSaveDialog(const QString& path, int polls = 2000)
    {
        // Each attempt is a new single-shot timer with one poll fewer. The first fires as soon as
        // events run, the later ones after 5 ms, so 2000 retries wait about 10 seconds. The path
        // is captured by value because this call returns before the timer fires.
        QTimer::singleShot(polls == 2000 ? 0 : 5, [this, path, polls] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                // At zero the polling ends without a failure of its own; the test then notices
                // that the file is not there.
                if (polls > 0)
                    AnswerSaveDialog(path, polls - 1);
                return;
            }
            // The object name of the name field in Qt's own file dialog, as opposed to a native
            // one.
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setText(path);
            QTest::keyClick(edit, Qt::Key_Return);
        });
    }
};

TEST_F(PdfExportReachTest, TheFileMenuEntryWritesTheCurrentDrawing)
{
    KVOApplication& app = Start();
    Settle();
    app.SetPhase(3);
    app.OnFileNew();
    Settle();
    ASSERT_TRUE(ShowActive(*app.GetMainWindow()));
    app.GetMainWindow()->resize(1015, 700);
    Settle();

    KVOEditorEnvironment* editor = app.GetEnvironment(KVOApplication::kDrawingEditor);
    ASSERT_TRUE(editor && editor->GetCanvasWidget());
    QWidget* canvas = editor->GetCanvasWidget()->GetWidget();
    const QRect area = canvas->rect();
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(area.width() / 4, area.height() / 2));
    // Moves go every 4 pixels from a quarter to three quarters of the width: on a canvas 800 wide,
    // from 200 to 600 in 101 moves.
    for (int x = area.width() / 4; x <= area.width() * 3 / 4; x += 4) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, area.height() / 2),
            canvas->mapToGlobal(QPointF(x, area.height() / 2)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(area.width() * 3 / 4, area.height() / 2));
    Settle();

    QAction* entry = nullptr;
    // A bar entry without a menu yields an empty list, so the inner loop skips it.
    for (QAction* title : app.GetMenuBar()->actions())
        for (QAction* action : title->menu() ? title->menu()->actions() : QList<QAction*>())
            if (action->text().startsWith(QStringLiteral("Export Drawing as P")))
                entry = action;
    ASSERT_NE(entry, nullptr) << "the entry is in a menu of the menu bar";
    ASSERT_TRUE(entry->isEnabled());

    const QString path = QString::fromStdString((m_folder.path() / "panel").string());
    // Emptied first, so that the last text checked below comes from this export.
    m_handler.m_texts.clear();
    // Set up before the trigger, since a modal dialog would keep the code after it from running.
    AnswerSaveDialog(path);
    entry->trigger();
    Settle();
    // The name was typed without an extension: "panel" has to arrive on disk as "panel.pdf".
    const QString written = path + QStringLiteral(".pdf");
    ASSERT_TRUE(QFile::exists(written));
    ASSERT_FALSE(m_handler.m_texts.empty());
    EXPECT_EQ(m_handler.m_texts.back(), "The drawing was exported to " + written.toStdString());
    QFile pdf(written);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF-"));
}

} // namespace
