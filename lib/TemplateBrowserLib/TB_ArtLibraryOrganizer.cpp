/*
 * Builds the dialog in two steps: the constructor just names it, and FinishCreate adds the buttons
 * that close it.
 */
#include "TB_ArtLibraryOrganizer.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

TB_ArtLibraryOrganizer::TB_ArtLibraryOrganizer(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QStringLiteral("artLibraryOrganizer"));
}

void TB_ArtLibraryOrganizer::FinishCreate()
{
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("m_OKCancelButtons"));
    // The stretch takes the spare height and keeps the buttons at the bottom.
    layout->addStretch(1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
