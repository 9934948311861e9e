/*
 * Puts two kinds of content on the clipboard in turn, fires the canvas view's paste-special
 * command and checks which dialog reaches the tool manager. The dialog arrives in
 * PasteSpecialTools, which notes its class, parent and configuration, then runs it and has its OK
 * button clicked. The test reads those notes back once the command has returned.
 */
#include "CPasteSpecialDlg.h"
#include "CanvasViewTestSupport.h"
#include "PL_Clipboard.h"
#include "TL_PasteSpecialDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QMetaObject>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// Keeps what the paste-special dialog handed over was, and runs it as a
// tool would, answered by a click on one of its buttons.
class PasteSpecialTools : public RecordingToolManager
{
public:
    void OnEditPasteSpecial(UT_Dialog* dialog) override
    {
        auto* widget = dynamic_cast<QDialog*>(dialog);
        ASSERT_NE(widget, nullptr);
        m_kind = widget->metaObject()->className();
        m_parent = widget->parentWidget();
        if (auto* timeline = dynamic_cast<TL_PasteSpecialDlg*>(dialog))
            m_config = timeline->GetConfig();
        // Exec blocks until the dialog closes, so the click has to be queued before it; the zero
        // timer then fires inside the dialog's own event loop.
        QTimer::singleShot(0, widget, [widget] {
            auto* buttons = widget->findChild<QDialogButtonBox*>();
            ASSERT_NE(buttons, nullptr);
            if (const char* folder = std::getenv("PELLAR_SCREENSHOT_DIR"); folder && folder[0] != '\0')
                widget->grab().save(
                    QStringLiteral("%1/%2.png")
                        .arg(QString::fromLocal8Bit(folder), QString::fromLatin1(widget->metaObject()->className())));
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        m_result = dialog->Exec();
    }

    std::string m_kind;
    QWidget* m_parent = nullptr;
    // Stays at -1 unless the dialog is a TL_PasteSpecialDlg, which is what the motion-path case
    // expects.
    int m_config = -1;
    int m_result = -1;
};

TEST(CanvasPasteChoices, DialogFollowsTheClipboard)
{
    CanvasViewWorld world;
    PasteSpecialTools tools;
    world.m_view->m_tools = &tools;
    const struct
    {
        const char* name;
        bool splinePoints;
        const char* kind;
        int config;
    } cases[] = {
        {"motion-path points", true, "CPasteSpecialDlg", -1},
        {"anything else", false, "TL_PasteSpecialDlg", TL_PasteSpecialDlgIntr::kPasteSpecial},
    };
    for (const auto& c : cases) {
        auto* content = new QMimeData;
        const QString format
            = c.splinePoints ? PL_Clipboard::GetSplinePointClipboardFormat().ToQString() : QStringLiteral("text/plain");
        content->setData(format, QByteArray("x"));
        // The clipboard takes ownership of the mime data.
        QApplication::clipboard()->setMimeData(content);
        // Cleared for each case, so that a command which opens no dialog cannot pass on the notes
        // of the case before.
        tools.m_kind.clear();
        tools.m_config = tools.m_result = -1;
        tools.m_parent = nullptr;
        ASSERT_TRUE(QMetaObject::invokeMethod(world.m_view.get(), "OnEditPasteSpecial"));
        EXPECT_EQ(tools.m_kind, c.kind) << c.name;
        EXPECT_EQ(tools.m_config, c.config) << c.name;
        EXPECT_EQ(tools.m_parent, world.m_widget->window()) << c.name;
        EXPECT_EQ(tools.m_result, 1) << c.name << ": accepted by its OK button";
    }
}

} // namespace
