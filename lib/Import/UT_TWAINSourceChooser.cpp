/*
 * Builds the dialog in which the user picks a scanner, and fills it once the devices are known. It
 * opens with the searching text and OK disabled; SetDevices then swaps in the labels, and
 * GetChosen reads the row back after the dialog closes.
 */
#include "UT_TWAINSourceChooser.h"

#include "UT_LoadString.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

UT_TWAINSourceChooser::UT_TWAINSourceChooser(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("scannerChooser"));
    setWindowTitle(UT_LoadString(UT_String(u"IDS_SCAN_CHOOSE_TITLE"), "UT_Strings").ToQString());
    auto* layout = new QVBoxLayout(this);
    m_status = new QLabel(UT_LoadString(UT_String(u"IDS_SCAN_SEARCHING"), "UT_Strings").ToQString());
    m_status->setObjectName(QStringLiteral("status"));
    layout->addWidget(m_status);
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("devices"));
    layout->addWidget(m_list, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setEnabled(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // OK follows the current row, so the dialog cannot be accepted through it while no row is
    // current.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { m_ok->setEnabled(row >= 0); });
    connect(m_list, &QListWidget::itemActivated, this, [this] { accept(); });
    resize(360, 260);
}

void UT_TWAINSourceChooser::SetDevices(const QStringList& labels, int current)
{
    m_list->clear();
    m_list->addItems(labels);
    m_status->setText(
        labels.isEmpty() ? UT_LoadString(UT_String(u"IDS_SCAN_NONE"), "UT_Strings").ToQString() : QString());
    m_status->setVisible(labels.isEmpty());
    // An index of -1 or one past the last label selects nothing here; with 2 labels only 0 and 1
    // pass.
    if (current >= 0 && current < labels.size())
        m_list->setCurrentRow(current);
}

int UT_TWAINSourceChooser::GetChosen() const
{
    return m_list->currentRow();
}
