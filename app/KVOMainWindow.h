#pragma once

#include <QByteArray>
#include <QMainWindow>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// The program's one main window. Closing it closes the project with the
// save question and can be refused; its client size and frame position are
// kept in the preferences ("General/" "mainWindowPos").
class KVOMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    KVOMainWindow();

    void SaveState() const;
    // The stored place, or the default one when nothing usable is stored.
    void RestoreState();

    struct Placement
    {
        QSize size;
        QPoint position;
    };
    // The stored value: width, height, x, y as 32-bit big-endian integers.
    static QByteArray EncodeState(const Placement& placement);
    // Empty for anything but 16 bytes holding a size the toolkit can show.
    static std::optional<Placement> DecodeState(const QByteArray& bytes);
    // The default place on a screen with this available area and window
    // frame: centred at 1015 by 670 when that fits, else none (maximised).
    static std::optional<Placement> DefaultPlacement(const QRect& available, const QMargins& frame);

protected:
    void closeEvent(QCloseEvent* event) override;
    QMenu* createPopupMenu() override;
};
