// The wave pane as the editor builds it: the single wave view installed in
// its host, dragged with real mouse events offscreen.
#include "SE_ClipTestSupport.h"
#include "SE_ScrollerQt.h"
#include "SE_SingleWaveView.h"
#include "SE_SoundBufferDragOperation.h"
#include "SE_WaveViewWithSel.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The window owns the host and the scroll bar through Qt's parent links, so the plain pointers
// here are never deleted by hand.
class WavePaneHost : public setest::ClipData
{
protected:
    void SetUp() override
    {
        // The base comes first, because the clip is added to its data and the view is then pointed
        // at that data.
        setest::ClipData::SetUp();
        // Two passes over 0.25 to 0.5 s of a 1-second sound.
        Add(0, 6, 0.25f, 0.5f, 1.0f);
        m_data.SetLooping(0, 2);
        m_data.SetSelection(0);
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_host = new SE_ScrollerQt(m_window.get(), "bufferScroller");
        m_bar = new QScrollBar(Qt::Horizontal, m_window.get());
        layout->addWidget(m_host);
        layout->addWidget(m_bar);
        m_window->resize(600, 150);
        m_host->Init(nullptr, m_bar);
        // Links the bar back to the host, so that moving the bar scrolls the pane.
        QObject::connect(m_bar, &QScrollBar::valueChanged, m_host, &SE_ScrollerQt::OnHScroll);
        m_view = new SE_SingleWaveView(m_host->height());
        m_view->CreateInit();
        SE_View::BoolRect all;
        all.left = all.top = all.right = all.bottom = true;
        m_view->SetBinding(all);
        m_host->InstallView(m_view);
        // The data has to be set before the display is updated, since the wave's width comes from
        // the clip.
        m_view->SetDisplayData(&m_data);
        m_view->UpdateDisplay();
        m_view->SetPlaybackPointer(0, SE_SingleWaveView::kKeepInView);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void TearDown() override
    {
        // The window goes first, while the data its view displays still exists. The static pointer
        // is cleared so that no later test sees a view of this one.
        m_window.reset();
        SE_View::sLastViewClicked = nullptr;
        setest::ClipData::TearDown();
    }
    // Widget coordinates of a wave-view image point.
    QPoint OnWave(int x, int y) const { return QPoint(x - m_view->GetImagePosition().x, y + 23); }

    std::unique_ptr<QWidget> m_window;
    SE_ScrollerQt* m_host = nullptr;
    QScrollBar* m_bar = nullptr;
    SE_SingleWaveView* m_view = nullptr;
};

} // namespace

// At 960 pixels per second a stop at 0.5 s draws its edge at 481, so a press at 479 catches it.
// Moving 96 pixels adds 0.1 s, giving 0.6 s.
TEST_F(WavePaneHost, AStopEdgeDraggedWithTheMouseTrimsTheClipOnRelease)
{
    // The selection runs from 240 to 481; the pane shows 1.25 s rounded up
    // to 1.3, and half a second more.
    EXPECT_NEAR(m_bar->maximum(), 1.8 * kPps - m_host->width(), 1);
    const QPoint press = OnWave(479, 40);
    QTest::mousePress(m_host, Qt::LeftButton, Qt::NoModifier, press);
    ASSERT_NE(m_view->GetWaveView()->GetDrag(), nullptr);
    const QPoint target = OnWave(479 + 96, 40);
    // The drag is fed by polling, so the cursor itself is moved as well as a move event sent.
    QCursor::setPos(m_host->mapToGlobal(target));
    QTest::mouseMove(m_host, target);
    // The pulse polls the mouse every 10 ms.
    for (int i = 0; i < 200 && m_view->GetWaveView()->GetSelectionStopTime() < 0.55f; ++i)
        QTest::qWait(10);
    EXPECT_NEAR(m_view->GetWaveView()->GetSelectionStopTime(), 0.5f + 96.0f / kPps, 2e-3);
    // During the drag the new time lives in the view alone; the clip's data changes on release.
    EXPECT_EQ(m_data.GetStopTime(0), 0.5f);
    QTest::mouseRelease(m_host, Qt::LeftButton, Qt::NoModifier, target);
    EXPECT_NEAR(m_data.GetStopTime(0), 0.5f + 96.0f / kPps, 2e-3);
    EXPECT_FALSE(m_host->HasPulse());
    m_host->repaint();
    // Saves a picture of the pane when the variable names a directory; otherwise nothing is
    // written.
    const QString shots = qEnvironmentVariable("PELLAR_SHOTS_DIR");
    if (!shots.isEmpty())
        m_host->grab().save(shots + QStringLiteral("/wave_pane.png"));
}

// Qt delivers the second press of a quick pair as a double-click event instead of a press, so
// without its own handling that press would start no drag. Here x = 400 lies well between the
// edges at 240 and 481, which picks the whole selection.
TEST_F(WavePaneHost, ADoubleClickStartsADragAsAPressDoes)
{
    const QPoint inside = OnWave(400, 30);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(inside), m_host->mapToGlobal(QPointF(inside)),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Delivered synchronously and not taken over by Qt, so an event on the stack is fine.
    QCoreApplication::sendEvent(m_host, &doubleClick);
    auto* drag = dynamic_cast<const SE_SoundBufferDragStartStopTime*>(m_view->GetWaveView()->GetDrag());
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->GetDragType(), SE_SoundBufferDragStartStopTime::kWholeSelection);
    QTest::mouseRelease(m_host, Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_EQ(m_view->GetWaveView()->GetDrag(), nullptr);
}
