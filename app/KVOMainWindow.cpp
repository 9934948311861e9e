/*
 * Keeps the main window's placement in a 16-byte user preference and brings it back, falling back
 * to a centred default size or a maximised window. Closing asks the application to close the
 * document first, and the placement is stored only once that has been agreed.
 */
#include "KVOMainWindow.h"

#include "KVOApplication.h"
#include "PR_Preferences.h"

#include <QCloseEvent>
#include <QDataStream>
#include <QGuiApplication>
#include <QIODevice>
#include <QMenu>
#include <QScreen>

namespace {

constexpr char16_t kSection[] = u"General/";
constexpr char16_t kKey[] = u"mainWindowPos";
constexpr int kDefaultWidth = 1015;
constexpr int kDefaultHeight = 670;
// The toolkit's largest window side.
constexpr int kMaximumSide = 16777215;

// Whether some of the frame would lie on a screen the user has now.
bool OnSomeScreen(const QRect& frame)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* screen : screens) {
        if (screen->availableGeometry().intersects(frame))
            return true;
    }
    return false;
}

} // namespace

KVOMainWindow::KVOMainWindow()
    : QMainWindow(nullptr)
{
    setObjectName(QStringLiteral("MainWindow"));
}

QByteArray KVOMainWindow::EncodeState(const Placement& placement)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << qint32(placement.size.width()) << qint32(placement.size.height()) << qint32(placement.position.x())
           << qint32(placement.position.y());
    return bytes;
}

std::optional<KVOMainWindow::Placement> KVOMainWindow::DecodeState(const QByteArray& bytes)
{
    // Four 32-bit integers make exactly 16 bytes; an empty preference fails here too.
    if (bytes.size() != 16)
        return std::nullopt;
    QDataStream stream(bytes);
    qint32 width = 0, height = 0, x = 0, y = 0;
    stream >> width >> height >> x >> y;
    if (stream.status() != QDataStream::Ok || width <= 0 || height <= 0 || width > kMaximumSide
        || height > kMaximumSide)
        return std::nullopt;
    return Placement {QSize(width, height), QPoint(x, y)};
}

std::optional<KVOMainWindow::Placement> KVOMainWindow::DefaultPlacement(const QRect& available, const QMargins& frame)
{
    const int horizontal = frame.left() + frame.right();
    const int vertical = frame.top() + frame.bottom();
    // The frame counts towards the fit, but centring uses the client size alone. An available area
    // of 1920 by 1040 at the origin gives position (452, 185). An exact fit is refused as well.
    if (kDefaultWidth + horizontal >= available.width() || kDefaultHeight + vertical >= available.height())
        return std::nullopt;
    return Placement {QSize(kDefaultWidth, kDefaultHeight),
        available.topLeft()
            + QPoint((available.width() - kDefaultWidth) / 2, (available.height() - kDefaultHeight) / 2)};
}

void KVOMainWindow::SaveState() const
{
    // size() leaves the frame out while pos() includes it, which matches what resize() and move()
    // expect in RestoreState.
    const QByteArray bytes = EncodeState(Placement {size(), pos()});
    PR_Preferences::GetInstance().StoreUserBinaryPref(
        UT_String(kSection), UT_String(kKey), std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void KVOMainWindow::RestoreState()
{
    const std::string stored = PR_Preferences::GetInstance().LoadUserBinaryPref(UT_String(kSection), UT_String(kKey));
    // A value that is short, garbled or lies off every screen (a monitor
    // that was unplugged) is as good as none.
    if (const auto placement = DecodeState(QByteArray(stored.data(), static_cast<qsizetype>(stored.size())))) {
        // One overlapping pixel is enough; the window need not be fully visible.
        if (OnSomeScreen(QRect(placement->position, placement->size))) {
            resize(placement->size);
            move(placement->position);
            return;
        }
    }
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Without a screen the area is empty, so DefaultPlacement finds no fit and the window is
    // maximised.
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
        frame.bottom() - client.bottom());
    if (const auto placement = DefaultPlacement(available, margins)) {
        resize(placement->size);
        move(placement->position);
    } else {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void KVOMainWindow::closeEvent(QCloseEvent* event)
{
    auto* application = KVOApplication::Instance();
    if (application && !application->CloseWorkingDoc(true)) {
        // A refusal keeps the window open and leaves the stored placement as it was.
        event->ignore();
        return;
    }
    SaveState();
    event->accept();
}

// Replaces the toolkit's default context menu, which lists dock windows and toolbars, with an
// empty one. The window is its parent and so deletes it at the latest with itself.
QMenu* KVOMainWindow::createPopupMenu()
{
    return new QMenu(this);
}
