#pragma once

#include <QFileIconProvider>
#include <QPixmap>
#include <QSize>

#include <memory>

class QFileInfo;
class QObject;

// What the provider keeps between calls: the size of its pixmaps and the
// last one handed out.
struct UI_FileIconProvider_Private
{
    QSize m_size {16, 16};
    QPixmap m_last;
};

// The 16 x 16 icon of a file as the desktop shows it, and the icon of web
// pages, for lists of files and documents. Symbolic links show their
// target's icon; whatever cannot be resolved gets the toolkit's file icon.
class UI_FileIconProvider : public QFileIconProvider
{
public:
    // Both arguments are ignored.
    UI_FileIconProvider(QObject* parent = nullptr, const char* name = nullptr);
    ~UI_FileIconProvider() override;

    // Both return the last pixmap, valid until the next call.
    virtual const QPixmap* webPagePixmap();
    virtual const QPixmap* pixmap(const QFileInfo& info);

private:
    const QPixmap* Keep(const QIcon& icon);

    std::unique_ptr<UI_FileIconProvider_Private> d;
};
