/*
 * Builds a dialog from the XML view of the user level, then finds its two working parts by object
 * name inside "frame". Either part may be missing, so their uses are guarded. Each ColorSelected
 * signal of the picture leads to OnNewSelectedColor, which reads the colour back through
 * GetSelectedColor and hands it to the swatch.
 */
#include "CUI_ColorPickerDlg.h"

#include "CUI_ApplicationLink.h"
#include "CUI_ColorPreview.h"
#include "CUI_ColorSampling.h"
#include "RM_CoreResource.h"
#include "UT_LoadString.h"
#include "VYX_View.h"

#include <QFrame>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcColorPicker, "pellar.colorpanels.picker")

QColor Opaque(QRgb colour)
{
    // QColor's three-channel constructor sets alpha to 255, so a translucent pixel still shows as
    // a solid swatch.
    return QColor(qRed(colour), qGreen(colour), qBlue(colour));
}

} // namespace

CUI_ColorPickerDlg::CUI_ColorPickerDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CUI_ColorPickerDlg"));
    setModal(true);
    setWindowTitle(UT_LoadString(UT_String(u"IDS_CUI_PICK_COLOR"), "CUI_Strings").ToQString());
}

QString CUI_ColorPickerDlg::ViewNameForLevel(int level)
{
    if (level == 1 || level == 2)
        return QStringLiteral("Styles/ColorPickerLayoutSimple.xml");
    if (level == 3)
        return QStringLiteral("Styles/ColorPickerLayoutComplex.xml");
    // Level 0, which FinishCreate also uses when there is no link, ends here and no view is
    // parsed.
    return {};
}

void CUI_ColorPickerDlg::FinishCreate(const unsigned int& initialColour)
{
    m_initialColor = initialColour;
    const CUI_ApplicationLink* application = CUI_GetApplicationLink();
    const QString name = ViewNameForLevel(application ? application->GetUserLevel() : 0);
    if (!name.isEmpty()) {
        const QString path = RM_CoreResource::RM_GetResourcePath(UT_String(name)).ToQString();
        VYX_View view(this, this);
        // An empty path skips the parse. Either failure is only logged: the dialog still opens
        // with whatever was built.
        if (path.isEmpty() || !view.parse(path))
            qCWarning(lcColorPicker) << "colour picker view not fully built:" << name;
    }

    auto* frame = findChild<QFrame*>(QStringLiteral("frame"));
    if (frame) {
        QStringList names;
        for (const QWidget* widget : frame->findChildren<QWidget*>())
            names << QStringLiteral("%1 (%2)").arg(
                widget->objectName(), QLatin1String(widget->metaObject()->className()));
        qCDebug(lcColorPicker) << "colour picker frame holds" << names;
        m_sampling = frame->findChild<CUI_ColorSampling*>(QStringLiteral("colorSamplingImage"));
        m_preview = frame->findChild<CUI_ColorPreview*>(QStringLiteral("colorPreview"));
    }
    if (m_sampling) {
        // The start colour is set before the signal is connected, so its ColorSelected does not
        // reach this dialog; the call at the end of FinishCreate brings the swatch up to date
        // instead.
        m_sampling->SetInitialColor(initialColour);
        connect(m_sampling, &CUI_ColorSampling::ColorSelected, this, &CUI_ColorPickerDlg::OnNewSelectedColor);
    }
    if (m_preview) {
        m_preview->SetColor(Opaque(initialColour));
        m_preview->show();
    }
    OnNewSelectedColor();
}

QRgb CUI_ColorPickerDlg::GetSelectedColor() const
{
    // Without a picture there is nothing to choose from: OK keeps the colour.
    return m_sampling ? m_sampling->GetSelectedColor() : m_initialColor;
}

void CUI_ColorPickerDlg::OnNewSelectedColor()
{
    if (m_preview)
        m_preview->SetColor(Opaque(GetSelectedColor()));
}

void CUI_ColorPickerDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_sampling)
        return;
    if (m_sampling->IsDragging())
        update();
    QDialog::mouseMoveEvent(event);
}
