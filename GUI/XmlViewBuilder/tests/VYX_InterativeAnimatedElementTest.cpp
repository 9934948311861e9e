/*
 * Checks how an animated button finds a picture for its states and when it switches between them.
 * Each test copies GIFs and writes PNGs into its own temporary folder, because which files lie
 * beside the base image decides whether a state is loaded, generated or left empty. The tests then
 * compare the address of currentAnimation() with that of animationFor(state) to see which state is
 * showing. Switches that depend on timers or movie loops are waited for with qWaitFor, which keeps
 * the event loop running.
 */
#include "VYX_InterativeAnimatedElement.h"

#include "VYX_Animation.h"
#include "VYX_TestSupport.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

using Element = VYX_InterativeAnimatedElement;

namespace {
const std::filesystem::path kData = VYX_TEST_DATA;

// Copies one test file under its own name, so the suffix lookup finds just the siblings a test has
// asked for. copy_file throws if the source is missing or the target already exists, which ends
// the test as failed.
QString CopyData(const pellar::test::TestTempDir& folder, const char* name)
{
    std::filesystem::copy_file(kData / name, folder.path() / name);
    return vyx::test::ToQString(folder.path() / name);
}

// Decodes frame 0 without playing the movie. On failure it returns an invalid colour, which equals
// no valid colour and reports alpha 255, so both the colour checks and the transparency checks
// fail.
QColor FirstFrameAt(VYX_Animation* movie, int x, int y)
{
    if (!movie || !movie->jumpToFrame(0))
        return QColor();
    return movie->currentImage().pixelColor(x, y);
}
} // namespace

TEST(InterativeAnimatedElement, RemoveParenthesisDropsShortBracketsAndStrayOpenings)
{
    // Just a bracket around a single character goes as a whole; otherwise the opening goes and the
    // closing stays. In "((a))" the inner "(a)" is taken out first, the "(" left over is then
    // dropped, and ")" remains.
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {{"Play (P)", "Play "}, {"Open (Ctrl+O)", "Open Ctrl+O)"}, {"A (B) (C)", "A  "}, {"x(", "x"}, {"(", ""},
        {"no brackets", "no brackets"}, {"((a))", ")"}};
    for (const auto& test : cases)
        EXPECT_EQ(RemoveParenthesis(QString::fromLatin1(test.text)), QString::fromLatin1(test.expected)) << test.text;
}

TEST(InterativeAnimatedElement, StatesFoundBySuffixOrGeneratedFromTheirFallback)
{
    vyx::test::EnsureApplication();
    pellar::test::TestTempDir folder;
    const QString play = CopyData(folder, "play.gif");
    vyx::test::WritePng(folder.path(), QStringLiteral("play_over.png"), 20, 16, Qt::darkCyan);
    vyx::test::WritePng(folder.path(), QStringLiteral("play_text.png"), 30, 10, Qt::darkBlue);

    Element element(nullptr, QStringLiteral("play"));
    element.setBaseImagePath(play, true, 100, true);

    EXPECT_TRUE(element.haveValidAnimationFor(Element::StateNormal));
    ASSERT_TRUE(element.haveValidAnimationFor(Element::StateMouseOver));
    // "play_over.gif" does not exist; ".gif" is tried again, then ".png".
    EXPECT_TRUE(element.animationFor(Element::StateMouseOver)->fileName().endsWith(QLatin1String("play_over.png")));
    // Button down: the over image shrunk by 3 pixels in width, centred.
    VYX_Animation* down = element.animationFor(Element::StateMouseDown);
    ASSERT_TRUE(down);
    // Of the 20 columns 17 stay covered, so column 10 keeps the colour while column 0 lies in the
    // transparent margin.
    EXPECT_EQ(FirstFrameAt(down, 10, 8), QColor(Qt::darkCyan));
    EXPECT_EQ(FirstFrameAt(down, 0, 8).alpha(), 0);
    // The folder has no file for these two states, so a valid animation here must have been
    // generated.
    for (Element::ElementState generated : {Element::StateOn, Element::StateDisabled})
        EXPECT_TRUE(element.haveValidAnimationFor(generated)) << generated;
    // States are flags, and a combination has an animation of its own.
    EXPECT_TRUE(element.haveValidAnimationFor(Element::StateOn | Element::StateMouseOver));
    EXPECT_TRUE(element.haveValidAnimationFor(Element::StateOn | Element::StateMouseDown));
    // Press and release have no file and no generator.
    EXPECT_FALSE(element.haveValidAnimationFor(Element::StateMousePress));
    EXPECT_FALSE(element.haveValidAnimationFor(Element::StateMouseRelease));

    EXPECT_TRUE(element.haveValidTextImageFor(Element::StateNormal));
    EXPECT_EQ(element.textImageFor(Element::StateMouseOver).size(), QSize(30, 10));
    // The text picture is written in one colour, so a transparent pixel at its left edge shows
    // that the over state gets an altered copy on a canvas of unchanged size.
    EXPECT_EQ(element.textImageFor(Element::StateMouseOver).toImage().pixelColor(0, 5).alpha(), 0);
    EXPECT_FALSE(element.haveValidTextImageFor(Element::StateMousePress));

    // Disabling shows the disabled look; enabling returns to the state the
    // flags select.
    EXPECT_EQ(element.currentAnimation(), element.animationFor(Element::StateNormal));
    element.setEnabled(false);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return element.currentAnimation() == element.animationFor(Element::StateDisabled); }, 2000));
    element.setEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return element.currentAnimation() == element.animationFor(Element::StateNormal); }, 2000));

    // Without "IsButton" the pointer changes nothing and nothing is clicked.
    QSignalSpy clicked(&element, &QAbstractButton::clicked);
    element.resize(40, 40);
    element.show();
    QTest::mouseClick(&element, Qt::LeftButton);
    // That something does not happen can't be polled for, so events run for a fixed time to let a
    // late reaction show itself.
    QTest::qWait(50);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(element.currentAnimation(), element.animationFor(Element::StateNormal));

    // A base image that is no movie leaves every state empty.
    vyx::test::DiagnosticsCatcher diagnostics;
    // The same element is reused on purpose: the animations it held for the earlier base image
    // must be gone afterwards.
    element.setBaseImagePath(vyx::test::ToQString(folder.path() / "none.gif"), true, 100, false);
    EXPECT_FALSE(element.haveValidAnimationFor(Element::StateNormal));
    EXPECT_EQ(element.currentAnimation(), nullptr);
    const QStringList& lines = diagnostics.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.startsWith(QLatin1String("ERROR in VYX_InterativeAnimatedElement::setBaseImagePath"));
    })) << lines.join(QLatin1Char('\n')).toStdString();
}

TEST(InterativeAnimatedElement, QuickPressAndReleaseLetThePressMovieFinishItsLoop)
{
    vyx::test::EnsureApplication();
    pellar::test::TestTempDir folder;
    const QString play = CopyData(folder, "play.gif");
    CopyData(folder, "play_press.gif");
    CopyData(folder, "play_release.gif");

    Element element(nullptr, QStringLiteral("play"));
    element.setBaseImagePath(play, true, 100, false);
    // Must be on for the pointer to have an effect; the test above shows the element without it.
    element.setIsButton(true);
    element.resize(40, 40);
    element.show();
    VYX_Animation* press = element.animationFor(Element::StateMousePress);
    VYX_Animation* release = element.animationFor(Element::StateMouseRelease);
    ASSERT_TRUE(press && release);
    // Both spies are connected before the press, so that no early signal is missed.
    QSignalSpy pressLoops(press, &VYX_Animation::LoopFinished);
    QSignalSpy clicked(&element, &QAbstractButton::clicked);

    VYX_Animation* over = element.animationFor(Element::StateMouseOver);
    QTest::mouseMove(&element);
    ASSERT_TRUE(QTest::qWaitFor([&] { return element.currentAnimation() == over; }, 3000));
    // The still over image ends at once and asks once more for its state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return over->state() == QMovie::NotRunning; }, 3000));
    // Gives that last request time to be handled, so it can't interfere with the press that
    // follows.
    QTest::qWait(20);

    QTest::mousePress(&element, Qt::LeftButton);
    // No events are processed between the press and this check, so the switch has to happen inside
    // the press handler.
    EXPECT_EQ(element.currentAnimation(), press);
    QTest::mouseRelease(&element, Qt::LeftButton);
    // The click is reported on release at once and does not wait for the press movie.
    EXPECT_EQ(clicked.count(), 1);
    // The press movie is still shown until its loop is complete.
    EXPECT_EQ(element.currentAnimation(), press);
    // The condition is only tested between rounds of event processing, so the release movie has to
    // stay up long enough to be seen by one of them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return element.currentAnimation() == release; }, 3000));
    EXPECT_GE(pressLoops.count(), 1);
    // The release movie plays once, then the pointer's state shows again.
    QSignalSpy releaseLoops(release, &VYX_Animation::LoopFinished);
    ASSERT_TRUE(QTest::qWaitFor([&] { return element.currentAnimation() == over; }, 3000));
    EXPECT_EQ(releaseLoops.count(), 1);
}
