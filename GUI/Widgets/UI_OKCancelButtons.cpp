/*
 * Creates two push buttons with texts from the string table, places them by hand instead of
 * through a layout, and passes their clicks on as signals of the pair. The sizes are measured once
 * in the constructor, so the fixed size and the size hint stay the same from then on.
 */
#include "UI_OKCancelButtons.h"

#include "UT_LoadString.h"

#include <QPushButton>

namespace {

QPushButton* MakeButton(QWidget* parent, const char* textId, const char* name)
{
    auto* button = new QPushButton(UT_LoadString(UT_String(textId), "UI_Strings").ToQString(), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

UI_OKCancelButtons::UI_OKCancelButtons(QWidget* parent, const char* name)
    : QWidget(parent)
    , m_ok(MakeButton(this, "IDS_BTNOK_TEXT", "btnOK"))
    , m_cancel(MakeButton(this, "IDS_BTNCANCEL_TEXT", "btnCancel"))
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    // Both buttons get the larger width and the larger height of the two hints: hints of 60x24 and
    // 75x22 give buttons of 75x24 and a pair of 150x24.
    const QSize button = m_ok->sizeHint().expandedTo(m_cancel->sizeHint());
    m_size = QSize(2 * button.width(), button.height());
    setFixedSize(m_size);
    m_cancel->setGeometry(QRect(QPoint(0, 0), button));
    m_ok->setGeometry(QRect(QPoint(button.width(), 0), button));

    SetOKDefault(true);
    // Without this, Cancel could become the default button of a dialog by taking the focus.
    m_cancel->setAutoDefault(false);
    setTabOrder(m_cancel, m_ok);

    connect(m_ok, &QPushButton::clicked, this, &UI_OKCancelButtons::clickedOK);
    connect(m_cancel, &QPushButton::clicked, this, &UI_OKCancelButtons::clickedCancel);
}

QSize UI_OKCancelButtons::sizeHint() const
{
    return m_size;
}

void UI_OKCancelButtons::setPaletteBackgroundColor(const QColor& colour)
{
    for (QWidget* widget :
        {static_cast<QWidget*>(this), static_cast<QWidget*>(m_ok), static_cast<QWidget*>(m_cancel)}) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, colour);
        palette.setColor(QPalette::Button, colour);
        widget->setPalette(palette);
    }
}

void UI_OKCancelButtons::SetOKDefault(bool on)
{
    m_ok->setDefault(on);
    m_ok->setAutoDefault(on);
}

void UI_OKCancelButtons::EnableBtnOK(bool enable)
{
    m_ok->setEnabled(enable);
}

void UI_OKCancelButtons::EnableBtnCancel(bool enable)
{
    m_cancel->setEnabled(enable);
}
