/*
 * Builds the about box once, in the constructor, from configuration texts, machine settings and
 * localized strings. Missing pieces do not stop it: without a configuration the texts come out
 * empty, and an absent picture or icon is passed over. The credits popup is made later, on the
 * first click, and then reused.
 */
#include "SU_AboutDlg.h"

#include "PR_Preferences.h"
#include "RM_CoreResource.h"
#include "RM_RenderResource.h"
#include "SU_CreditsPopup.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

UT_String ConfigText(UT_Config::StringConfig_t key)
{
    const UT_Config* config = UT_Config::Instance();
    return config ? config->GetConfig(key) : UT_String();
}

QString Bold(const UT_String& text)
{
    return QStringLiteral("<b>") + text.ToQString() + QStringLiteral("</b>");
}

QLabel* RichLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setText(text);
    return label;
}

} // namespace

// Joins the parts with a full stop: a version text of "2.0" gives "2.0.11806". Without a
// configuration the result is ".11806".
std::string GetBuildNumber()
{
    return ConfigText(UT_ConfigKey::kVersionText).utf8() + "." + "11806";
}

SU_AboutDlg::SU_AboutDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QString::fromUtf8(name));
    setModal(modal);
    setWindowTitle(UT_LoadString(UT_String(u"IDS_ABOUT_KVO")).ToQString());

    m_image = new QLabel(this);
    m_image->setAlignment(Qt::AlignVCenter);
    // The picture keeps its own size, and the box is laid out around it.
    m_image->setScaledContents(false);
    const UT_String imagePath = RM_CoreResource::RM_GetResourcePath(ConfigText(UT_ConfigKey::kAboutImage));
    if (!imagePath.empty()) {
        // QLabel does not take ownership of a movie, so the label is made its parent and deletes
        // it. A file QMovie cannot read is never attached to the label.
        auto* movie = new QMovie(imagePath.ToQString(), QByteArray(), m_image);
        if (movie->isValid()) {
            m_image->setMovie(movie);
            movie->start();
        }
    }

    const UT_String templateName
        = PR_Preferences::LoadStringMachineSettings(UT_String(u"Template"), UT_String(u"name"));
    const UT_String rights = PR_Preferences::LoadStringMachineSettings(UT_String(u"Template"), UT_String(u"copyright"));
    m_templateName = RichLabel(Bold(templateName), this);
    m_rights = RichLabel(Bold(rights), this);
    // A hidden widget takes no room in the grid; the label still holds its text for RightsLabel().
    m_rights->hide();
    m_productName = RichLabel(Bold(ConfigText(UT_ConfigKey::kProductName)), this);
    m_build = RichLabel(
        UT_FormatMessage(UT_LoadString(UT_String(u"IDS_QYR_ABOUT_BUILD_NUMBER")), GetBuildNumber()).ToQString(), this);

    // The template's texts stand in the left column, the product's in the right one, aligned to
    // the right edge.
    auto* grid = new QGridLayout;
    grid->addWidget(m_templateName, 0, 0);
    grid->addWidget(m_rights, 1, 0);
    grid->addWidget(m_productName, 0, 1, Qt::AlignRight);
    grid->addWidget(m_build, 1, 1, Qt::AlignRight);

    m_creditsButton = new QPushButton(UT_LoadString(UT_String(u"Credits")).ToQString(), this);
    m_closeButton = new QPushButton(UT_LoadString(UT_String(u"Close")).ToQString(), this);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(5);
    // The stretch takes up the spare width and so pushes both buttons to the right.
    buttons->addStretch(5);
    buttons->addWidget(m_creditsButton);
    buttons->addWidget(m_closeButton);

    auto* box = new QVBoxLayout(this);
    // Ties the dialog to its size hint: it follows its content and the user cannot resize it.
    box->setSizeConstraint(QLayout::SetFixedSize);
    box->setContentsMargins(14, 14, 14, 14);
    box->setSpacing(0);
    box->addWidget(m_image);
    box->addSpacing(10);
    box->addLayout(grid);
    box->addSpacing(10);
    box->addLayout(buttons);

    // Credits was created first and would come first in the tab order; this starts the keyboard at
    // Close.
    m_closeButton->setFocus();
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(m_creditsButton, &QPushButton::clicked, this, &SU_AboutDlg::credits);
    const QPixmap icon = RM_RenderResource::RM_LoadPixmap(ConfigText(UT_ConfigKey::kAppIconSmall));
    if (!icon.isNull())
        setWindowIcon(QIcon(icon));
}

void SU_AboutDlg::credits()
{
    // The popup is a child of the box, which deletes it. Being a QPointer, m_credits turns null if
    // the popup is destroyed earlier, and the next click makes a new one.
    if (!m_credits)
        m_credits = new SU_CreditsPopup(this);
    m_credits->Popup();
}
