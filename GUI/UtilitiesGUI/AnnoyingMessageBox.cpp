/*
 * Offers up to three answers and reports the chosen one as a number. The constructor adds the
 * optional buttons under fixed standard roles, and Answer() later finds the choice by comparing
 * the clicked button with those same roles.
 */
#include "AnnoyingMessageBox.h"

#include "GUT_ButtonBoxTabOrder.h"
#include "UT_LoadString.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>

AnnoyingMessageBox::AnnoyingMessageBox(const QString& caption, const QString& text, Icon icon, const QString& button1,
    const QString& button2, const QString& button3, QWidget* parent)
    : QMessageBox(icon, caption, text, QMessageBox::Ok, parent)
    , m_checkBox(
          new QCheckBox(UT_LoadString(u"IDS_GUT_DONT_SHOW_ANNOYING_MESSAGE_AGAIN", "GUT_Strings").ToQString(), this))
{
    setTextFormat(Qt::PlainText);
    setCheckBox(m_checkBox);
    if (!button1.isEmpty())
        button(QMessageBox::Ok)->setText(button1);
    if (!button2.isEmpty())
        addButton(QMessageBox::Cancel)->setText(button2);
    if (!button3.isEmpty()) {
        QPushButton* third = addButton(QMessageBox::Abort);
        third->setText(button3);
        setEscapeButton(third);
    }
    setDefaultButton(QMessageBox::Ok);
    // Comes after every addButton() call, because the tab order is first laid over the buttons
    // present at this moment.
    GUT_KeepTabOrderAsShown(findChild<QDialogButtonBox*>());
}

void AnnoyingMessageBox::adjustSize()
{
    m_checkBox->adjustSize();
    QMessageBox::adjustSize();
    setMinimumSize(size());
}

int AnnoyingMessageBox::Answer() const
{
    QAbstractButton* clicked = clickedButton();
    if (clicked && clicked == button(QMessageBox::Ok))
        return 1;
    // button() gives null for a button that was not added, so without the test of clicked an
    // unanswered two-button box would return 2.
    if (clicked && clicked == button(QMessageBox::Abort))
        return 2;
    return 0;
}
