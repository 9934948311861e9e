#pragma once

#include "SU_CreditsPopup.h"

#include <QDialog>
#include <QPointer>

#include <string>

class QLabel;
class QPushButton;

// The product's version text, a full stop and the build number, in UTF-8.
std::string GetBuildNumber();

// The about box: the product picture, the template library's name, the
// product name and version, and the Credits and Close buttons. Credits
// shows the scrolling credits over the box. A missing picture leaves its
// place empty.
class SU_AboutDlg : public QDialog
{
    Q_OBJECT

public:
    SU_AboutDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);

    QLabel* ImageLabel() const { return m_image; }
    QLabel* TemplateNameLabel() const { return m_templateName; }
    QLabel* RightsLabel() const { return m_rights; }
    QLabel* ProductNameLabel() const { return m_productName; }
    QLabel* BuildLabel() const { return m_build; }
    QPushButton* CreditsButton() const { return m_creditsButton; }
    QPushButton* CloseButton() const { return m_closeButton; }
    // Null until Credits is first clicked.
    SU_CreditsPopup* CreditsPopup() const { return m_credits; }

public Q_SLOTS:
    void credits();

private:
    QPointer<SU_CreditsPopup> m_credits;
    QLabel* m_image = nullptr;
    QLabel* m_templateName = nullptr;
    QLabel* m_rights = nullptr;
    QLabel* m_productName = nullptr;
    QLabel* m_build = nullptr;
    QPushButton* m_creditsButton = nullptr;
    QPushButton* m_closeButton = nullptr;
};
