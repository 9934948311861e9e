#pragma once

#include <QPixmap>
#include <QPushButton>

// A skinned push button that shows its normal image, its active image while
// checked and its mouse-over image while the pointer is over it.
class VYX_Button : public QPushButton
{
    Q_OBJECT
public:
    VYX_Button(QWidget* parent, const QString& name, Qt::WindowFlags flags = {});
    ~VYX_Button() override;

    void setNormalImage(const QPixmap& image) { m_normalImage = image; }
    void setActiveImage(const QPixmap& image) { m_activeImage = image; }
    void setOverImage(const QPixmap& image) { m_overImage = image; }
    const QPixmap& normalImage() const { return m_normalImage; }
    const QPixmap& activeImage() const { return m_activeImage; }
    const QPixmap& overImage() const { return m_overImage; }

Q_SIGNALS:
    void DoubleClicked();

public Q_SLOTS:
    virtual void toggled(bool checked);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hovered = false;
    QPixmap m_normalImage;
    QPixmap m_activeImage;
    QPixmap m_overImage;
};
