// A small skinned view, shown in a real window (run under xvfb-run) and
// compared with the stored picture of how it should look. Set
// PELLAR_UPDATE_SCREENSHOTS=1 to store a new picture after a wanted change,
// and look at it before committing it.
#include "VYX_Localizer.h"
#include "VYX_StyleFactory.h"
#include "VYX_TestSupport.h"
#include "VYX_View.h"

#include <QPainter>
#include <QSlider>
#include <QTest>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {
// Read on a normal run and overwritten when the update variable is set.
const QString kReference = QStringLiteral(VYX_TEST_DATA "/skinned_view.png");

// Resource names resolve in the skin's folder, "styles.xml" included.
class SkinLocalizer : public VYX_Localizer
{
public:
    explicit SkinLocalizer(QString folder)
        : m_folder(std::move(folder))
    { }
    // A null name is handed back as it is, so that no name does not turn into a path. QDir leaves
    // absolute names alone and puts the folder in front of relative ones.
    QString GetResourcePath(const QString& name) const override
    {
        return name.isNull() ? name : QDir(m_folder).filePath(name);
    }

private:
    QString m_folder;
};

// Writes the pictures that styles.xml and the view refer to, so the file names here and there must
// agree. Corners and edges have different blues, which makes a misplaced piece show up in the
// comparison.
void WriteFrameImages(const std::filesystem::path& folder)
{
    using vyx::test::WritePng;
    for (const char* corner : {"tl", "tr", "bl", "br"})
        WritePng(folder, QString::fromLatin1(corner) + QStringLiteral(".png"), 6, 6, Qt::darkBlue);
    // An edge is one pixel long in the direction in which it has to cover the frame, and 6 thick
    // like the corners.
    for (const char* edge : {"t", "b"})
        WritePng(folder, QString::fromLatin1(edge) + QStringLiteral(".png"), 1, 6, Qt::blue);
    for (const char* edge : {"l", "r"})
        WritePng(folder, QString::fromLatin1(edge) + QStringLiteral(".png"), 6, 1, Qt::blue);
    WritePng(folder, QStringLiteral("handle.png"), 12, 16, Qt::darkRed);
    WritePng(folder, QStringLiteral("groove.png"), 4, 4, Qt::lightGray);
    WritePng(folder, QStringLiteral("logo.png"), 24, 24, Qt::darkGreen);
}

// The share of pixels that differ by more than `tolerance` in a channel.
double DifferingShare(const QImage& a, const QImage& b, int tolerance)
{
    // Also keeps the loop below from reading outside the smaller picture. The value 1.0 is the
    // worst possible share, so a wrong size fails the test.
    if (a.size() != b.size())
        return 1.0;
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // One channel is enough, and a pixel counts once however many differ. With a tolerance
            // of 48 a difference of 48 still passes and 49 counts.
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance
                || std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++differing;
        }
    }
    // Both pictures must have at least one pixel, or this divides zero by zero.
    return static_cast<double>(differing) / (a.width() * a.height());
}
} // namespace

TEST(Screenshot, SkinnedViewLooksAsStored)
{
    vyx::test::EnsureApplication();
    pellar::test::TestTempDir skin;
    // Pictures and styles.xml are in place before the localizer is registered and the styles are
    // reset, so whenever the styles are read, they come from this folder.
    WriteFrameImages(skin.path());
    vyx::test::WriteFile(skin.path(), QStringLiteral("styles.xml"), R"(<styles>
  <style name="panel" top_left="tl.png" top="t.png" top_right="tr.png" left="l.png" right="r.png"
         bottom_left="bl.png" bottom="b.png" bottom_right="br.png" fill_color="#f0e0b0"/>
  <style name="button" top_left="tl.png" top="t.png" top_right="tr.png" left="l.png" right="r.png"
         bottom_left="bl.png" bottom="b.png" bottom_right="br.png" fill_color="#ffffff"/>
  <style name="slider" handle="handle.png" mask="groove.png"/>
</styles>)");
    VYX_Localizer::Register(new SkinLocalizer(vyx::test::ToQString(skin.path())));
    VYX_StyleFactory::Reset();

    const QString view = vyx::test::WriteFile(skin.path(), QStringLiteral("view.xml"), R"(<view>
<layout margin="8" spacing="6" backgroundcolor="#d0d8e0" font="DejaVu Sans" size="10">
  <row stretchable="false">
    <col colspan="2"><frame style="panel" fixedheight="60"><layout margin="10"><row>
      <col stretchable="false"><image src="logo.png"/></col>
      <col><text value="Skinned panel" bold="true" font="DejaVu Sans" size="11"/></col>
    </row></layout></frame></col>
  </row>
  <row stretchable="false">
    <col><button name="play" text="Play" style="button" fixedheight="30" font="DejaVu Sans" size="10"/></col>
    <col><slider name="speed" orientation="hor" min="0" max="10" pos="7" style="slider" fixedheight="20"/></col>
  </row>
  <row><col colspan="2"><spacer height="10" vpolicy="minimum"/></col></row>
</layout></view>)");
    QWidget window;
    // The size has to match the stored picture exactly, since a different one counts as entirely
    // different.
    window.setFixedSize(240, 150);
    // The VYX_View is a temporary that is gone after this statement, so what the test shows and
    // grabs is what remains in the window.
    ASSERT_TRUE(VYX_View(&window, &window).parse(view));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Leaves time for pending layout and paint events after the window first appears.
    QTest::qWait(50);
    // Both pictures are brought to the same format without alpha, so only colours are compared.
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);

    // Comes before the stored picture is read, so a first one can be made when none exists. The
    // run ends as skipped, because nothing was compared.
    if (qEnvironmentVariableIsSet("PELLAR_UPDATE_SCREENSHOTS")) {
        ASSERT_TRUE(shot.save(kReference, "PNG"));
        GTEST_SKIP() << "stored a new reference picture: look at it before committing it";
    }
    const QImage reference = QImage(kReference).convertToFormat(QImage::Format_RGB32);
    // A null image would also fail by its size, but with a message that hides the reason.
    ASSERT_FALSE(reference.isNull()) << "no reference picture";
    // Fonts may render a little differently from one machine to the next.
    const double share = DifferingShare(shot, reference, 48);
    // Saved before the check so that a failing run leaves its picture in the temporary folder for
    // comparison. At 240 by 150 there are 36000 pixels, so up to 720 may differ.
    if (share > 0.02)
        shot.save(QDir::temp().filePath(QStringLiteral("skinned_view_actual.png")), "PNG");
    EXPECT_LE(share, 0.02);
}
