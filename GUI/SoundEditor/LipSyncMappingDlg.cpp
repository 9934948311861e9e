/*
 * Lets the user pick a destination element and a drawing name for each mouth shape. The
 * constructor loads the form, finds its widgets by name and fills them, and Accept checks the
 * names and writes the choices through references the caller passed in. Widgets, default names and
 * results all follow the order of kLsmShapeLetters, so changing that order changes what the
 * caller's list means. A widget absent from the form stays null and is skipped.
 */
#include "LipSyncMappingDlg.h"

#include "RM_RenderResource.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QString>

namespace {

// The shapes in the order of the results, with their widgets' prefixes.
constexpr char kLsmShapeLetters[LipSyncMappingDlg::kMouthCount + 1] = "abcdefgx";

// Letter a with suffix Edit gives m_aEdit, the object name looked up in the form.
QString LsmWidgetName(char letter, const char* suffix)
{
    return QStringLiteral("m_") + QLatin1Char(letter) + QLatin1String(suffix);
}

void LsmShowImage(QLabel* label, const QImage& image)
{
    if (label)
        label->setPixmap(QPixmap::fromImage(image));
}

// Element icons take the look of the buttons around them.
QImage LsmFadedIcon(const char* name)
{
    const unsigned buttonColour = QApplication::palette().color(QPalette::Current, QPalette::Button).rgb();
    return RM_RenderResource::RM_LoadFadeWhiteImage(UT_String(name), RM_RenderResource::RM_Fade(1), buttonColour);
}

} // namespace

// The destinations, the index and the name list are held by reference and must outlive the dialog,
// while the sound name is read only here.
LipSyncMappingDlg::LipSyncMappingDlg(const UT_String& soundName, const std::vector<UT_String>& destinations,
    uint32_t& destinationIndex, std::vector<UT_String>& mouthNames, QWidget* parent)
    : UI_DialogController(nullptr, "LipSync Mapping")
    , m_destinations(destinations)
    , m_destinationIndex(destinationIndex)
    , m_mouthNames(mouthNames)
{
    LoadDialog("forms/LS_MappingDlg.ui", parent, true);
    QDialog* dialog = Dialog();
    m_soundPixmapLabel = dialog->findChild<QLabel*>(QStringLiteral("m_soundPixmapLabel"));
    m_soundEdit = dialog->findChild<QLineEdit*>(QStringLiteral("m_soundEdit"));
    m_destinationPixmapLabel = dialog->findChild<QLabel*>(QStringLiteral("m_destinationPixmapLabel"));
    m_destinationComboBox = dialog->findChild<QComboBox*>(QStringLiteral("m_destinationComboBox"));
    for (int i = 0; i < kMouthCount; ++i) {
        m_mouthPixmapLabels[i] = dialog->findChild<QLabel*>(LsmWidgetName(kLsmShapeLetters[i], "PixmapLabel"));
        m_mouthEdits[i] = dialog->findChild<QLineEdit*>(LsmWidgetName(kLsmShapeLetters[i], "Edit"));
    }

    LsmShowImage(m_soundPixmapLabel, LsmFadedIcon("icons/element/sound_element.png"));
    LsmShowImage(m_destinationPixmapLabel, LsmFadedIcon("icons/element/vector_element.png"));
    for (int i = 0; i < kMouthCount; ++i) {
        // One capital letter serves twice: a becomes A, which completes the image name
        // MouthA_small.png and is the default drawing name.
        const QChar letter = QChar(QLatin1Char(kLsmShapeLetters[i])).toUpper();
        const QString image = QStringLiteral("icons/LipSyncLib/Mouth%1_small.png").arg(letter);
        LsmShowImage(m_mouthPixmapLabels[i], RM_RenderResource::RM_LoadImage(UT_String(image)));
        // The drawings are named after the shapes until the user says
        // otherwise.
        if (m_mouthEdits[i])
            m_mouthEdits[i]->setText(letter);
    }

    if (m_soundEdit)
        m_soundEdit->setText(soundName.ToQString());
    if (m_destinationComboBox) {
        // Entries left by the form would shift the indices; after clearing, entry i is destination
        // i, which lets Accept return the combo box index as it is.
        m_destinationComboBox->clear();
        for (const UT_String& name : m_destinations)
            m_destinationComboBox->addItem(name.ToQString());
    }
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
}

bool LipSyncMappingDlg::IsValidDrawingName(const QString& name)
{
    // The empty name must be settled first, because front and back below need at least one
    // character.
    if (name.isEmpty())
        return true;
    if (name.size() > kMaxDrawingNameLength || name.front().isSpace() || name.back().isSpace())
        return false;
    static const QString kRefused = QStringLiteral(".*/\\<>:?\"|");
    // Reached with 1 to 20 UTF-16 units. The null character is tested apart because the refused
    // list does not hold it.
    for (const QChar c : name)
        if (kRefused.contains(c) || c.isNull())
            return false;
    return true;
}

void LipSyncMappingDlg::Accept()
{
    // Names gather in a local list, so a refusal at the fifth field leaves the caller's list and
    // index as they were.
    std::vector<UT_String> names;
    names.reserve(kMouthCount);
    for (QLineEdit* edit : m_mouthEdits) {
        const QString text = edit ? edit->text() : QString();
        if (!IsValidDrawingName(text)) {
            UT_WarningMessage(UT_LoadString(UT_String("IDS_LS_INVALID_DRAWING_NAME"), "LipSyncStrings"));
            // The edit cannot be null here: a missing one yields an empty name, which passes the
            // check.
            edit->setFocus();
            edit->selectAll();
            return;
        }
        names.emplace_back(text);
    }
    // An empty list gives -1, kept as all ones.
    m_destinationIndex = static_cast<uint32_t>(m_destinationComboBox ? m_destinationComboBox->currentIndex() : -1);
    m_mouthNames = std::move(names);
    // The base class accepts last, once both results are written; the refusal above returns
    // without reaching it, so the dialog is not accepted.
    UI_DialogController::Accept();
}
