/*
 * Loads the preferences into a tabbed dialog and writes them back when the user accepts. The
 * constructor finds the controls, connects them and fills page after page; Accept runs the
 * matching save methods before the base class closes the matter. Shortcut edits stay in a working
 * copy of the key map until Accept hands it to the accelerators. A control may be missing from the
 * form, so its pointer is checked before use, and its setting then stays as it was.
 */
#include "PR_PreferencesDlg.h"

#include "GUT_Action.h"
#include "PL_FilePath.h"
#include "PR_Preferences.h"
#include "PR_PrefsGUI.h"
#include "PR_PrefsRend.h"
#include "RM_CoreResource.h"
#include "UI_ColorLabel.h"
#include "UI_HotKeyButton.h"
#include "UT_AnnoyingMessage.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "UT_SimpleCacheMgr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

#include <algorithm>

namespace {

// The restart notice of the FSAA box shows once in a run of the program.
bool s_restartNoticeShown = false;

constexpr int32_t kWhite = 0xFFFFFF;

// Red sits in the low byte: 0x0000FF is pure red and 0xFF0000 pure blue. Bits above the lower 24
// are ignored.
QColor Unpacked(uint32_t packed)
{
    return QColor(int(packed & 0xFF), int((packed >> 8) & 0xFF), int((packed >> 16) & 0xFF));
}

// The reverse of Unpacked: red 1, green 2, blue 3 give 0x030201. The colour's alpha is lost and
// the top byte is 0.
uint32_t Packed(const QColor& colour)
{
    return uint32_t(colour.red()) | uint32_t(colour.green()) << 8 | uint32_t(colour.blue()) << 16;
}

// Without a configuration this reads false, and ConfigInt reads 0, so the onion-skin counts are
// then left to the user.
bool ConfigBool(UT_Config::BoolConfig_t key)
{
    const UT_Config* config = UT_Config::Instance();
    return config && config->GetConfig(key);
}

int32_t ConfigInt(UT_Config::IntConfig_t key)
{
    const UT_Config* config = UT_Config::Instance();
    return config ? config->GetConfig(key) : 0;
}

UT_String PrefsText(const char16_t* id)
{
    return UT_LoadString(UT_String(id), "PR_Strings");
}

// Null when the dialog is null, when no child has the name, or when the child is of another class
// than T.
template <class T> T* Find(QDialog* dialog, const char* name)
{
    return dialog ? dialog->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

} // namespace

// Handing the list to the base constructor appends the item to it, and the list then owns and
// deletes it.
PR_CommandListItem::PR_CommandListItem(QListWidget* list, const QString& id, const QString& text)
    : QListWidgetItem(text, list)
    , m_id(id)
{ }

PR_PreferencesDlg::PR_PreferencesDlg(PR_Preferences* preferences, PR_PrefsRend* rendering, PR_PrefsGUI* interface,
    UI_Accelerators* accelerators, QWidget* parent, const char* name)
    : UI_DialogController(parent, name)
    , m_preferences(preferences)
    , m_rendering(rendering)
    , m_interface(interface)
    , m_accelerators(accelerators)
{
    LoadDialog("forms/PR_PreferencesDlg.ui", parent, true);
    FindControls();
    if (m_tabWidget)
        m_tabWidget->setCurrentIndex(0);
    // Cleared here and not in LoadShortcutsPage, which runs once per mode and adds to what the
    // earlier modes put in.
    if (m_commandList)
        m_commandList->clear();
    if (m_language && m_languageLabel) {
        m_language->hide();
        m_languageLabel->hide();
    }
    if (m_disableHardwareAcceleration)
        m_disableHardwareAcceleration->hide();
    // The renderer's number is kept as the entry's data, so what is stored does not depend on the
    // order of the entries.
    if (m_rendererType) {
        m_rendererType->clear();
        m_rendererType->addItem(QStringLiteral("QPainter"), kPainterRenderer);
        m_rendererType->addItem(QStringLiteral("OpenGL"), kOpenGLRenderer);
    }
    // Must come before the shortcut pages are loaded: they select a command, and showing it looks
    // up its key in this map.
    if (m_accelerators)
        m_accelerators->GetKeySequenceMap(m_keySequenceMap);

    if (m_tabWidget)
        connect(m_tabWidget, &QTabWidget::currentChanged, this,
            [this](int index) { OnPageChanged(m_tabWidget->widget(index)); });
    if (m_commandList)
        connect(m_commandList, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* item) { OnCommandChanged(item); });
    if (m_newShortcutButton)
        connect(m_newShortcutButton, &UI_HotKeyButton::valueChanged, this, &PR_PreferencesDlg::OnShortcutChanged);
    if (m_removeButton)
        connect(m_removeButton, &QPushButton::clicked, this, &PR_PreferencesDlg::OnRemoveButtonClicked);
    if (m_resetAllButton)
        connect(m_resetAllButton, &QPushButton::clicked, this, &PR_PreferencesDlg::OnResetAllButtonClicked);
    if (m_useFSAA)
        connect(m_useFSAA, &QCheckBox::clicked, this, &PR_PreferencesDlg::OnFSAAClicked);
    if (m_showAllTipsAgainButton)
        connect(
            m_showAllTipsAgainButton, &QPushButton::clicked, this, &PR_PreferencesDlg::OnShowAllTipsAgainButtonClicked);
    InstallOKCancelButtons(UT_String(u"m_OKCancelButtons"));

    LoadGeneralPage();
    for (UI_Accelerators::Mode mode :
        {UI_Accelerators::kGlobal, UI_Accelerators::kDrawingMode, UI_Accelerators::kScenePlanningMode})
        LoadShortcutsPage(mode);
    LoadInterfacePage();
    LoadLightTablePage();
    LoadDisplayPage();
    LoadAdvancedPage();
}

PR_PreferencesDlg::~PR_PreferencesDlg() = default;

// The names are those of the form and do not always match the members: "m_commandListBox" fills
// m_commandList. A name changed in the form alone raises no error here; the pointer is null and
// the control is left out of loading and saving.
void PR_PreferencesDlg::FindControls()
{
    QDialog* dialog = Dialog();
    m_tabWidget = Find<QTabWidget>(dialog, "m_tabWidget");
    m_removeButton = Find<QPushButton>(dialog, "m_removeButton");
    m_resetAllButton = Find<QPushButton>(dialog, "m_resetAllButton");
    m_descriptionLabel = Find<QLabel>(dialog, "m_descriptionLabel");
    m_currentKeyLabel = Find<QLabel>(dialog, "m_currentKeyLabel");
    m_currentlyAssignedTo = Find<QPlainTextEdit>(dialog, "m_currentlyAssignedToTextEdit");
    m_commandList = Find<QListWidget>(dialog, "m_commandListBox");
    m_newShortcutButton = Find<UI_HotKeyButton>(dialog, "m_newShortcutButton");
    m_enableColorShading = Find<QCheckBox>(dialog, "m_enableColorShadingCheckBox");
    m_previousDrawingColor = Find<UI_ColorLabel>(dialog, "m_previousDrawingColorPixmap");
    m_nextDrawingColor = Find<UI_ColorLabel>(dialog, "m_nextDrawingColorPixmap");
    m_useFSAA = Find<QCheckBox>(dialog, "m_useFSAACheckBox");
    m_rendererType = Find<QComboBox>(dialog, "rendererType");
    m_disableHardwareAcceleration = Find<QCheckBox>(dialog, "m_d3dDisableHardwareAcceleration");
    m_language = Find<QComboBox>(dialog, "m_language");
    m_languageLabel = Find<QLabel>(dialog, "m_languageLabel");
    m_onionSkinPrev = Find<QComboBox>(dialog, "m_onionSkinPrev");
    m_onionSkinNext = Find<QComboBox>(dialog, "m_onionSkinNext");
    m_enableAdvancedOptions = Find<QCheckBox>(dialog, "cbEnableAdvOptions");
    m_backgroundCombo = Find<QComboBox>(dialog, "_backgroundCombo");
    m_bitmapMemorySlider = Find<QSlider>(dialog, "m_bitmapMemoryUsageSlider");
    m_showAllTipsAgainButton = Find<QPushButton>(dialog, "m_showAllTipsAgainButton");
}

// General page: the pictures of the background folder, then white.
void PR_PreferencesDlg::LoadGeneralPage()
{
    if (!m_backgroundCombo)
        return;
    const QDir folder(RM_CoreResource::RM_AppBGPixFolderPath().ToQString());
    const QSize iconSize = m_backgroundCombo->iconSize();
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.*")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        QImageReader reader(file.absoluteFilePath());
        // A picture too large to hold is no picture.
        const QSize size = reader.size();
        // The size is asked for before the picture is decoded, so a huge one costs no memory. It
        // counts four bytes a pixel, in 64 bits because 30000 x 20000 pixels make 2,400,000,000
        // bytes, more than an int holds. A format that cannot tell its size in advance is skipped
        // too.
        if (!size.isValid() || qint64(size.width()) * size.height() * 4 > PR_Preferences::GetMaximumSingleBitmapSize())
            continue;
        const QImage image = reader.read();
        if (image.isNull())
            continue;
        m_backgroundCombo->addItem(QIcon(QPixmap::fromImage(image)), QString(), file.absoluteFilePath());
        // Grows in step with the combo, so row i is picture i and the colours follow after the
        // last picture. The index sums in this method and in SaveGeneralPage rely on that, and on
        // the form's combo having no rows of its own.
        m_backgroundPictures << file.absoluteFilePath();
    }
    QPixmap swatch(iconSize);
    swatch.fill(Unpacked(kWhite));
    {
        // The block ends the painter before the swatch is copied into an icon.
        QPainter painter(&swatch);
        painter.setPen(Qt::black);
        // An outline drawn with this pen covers one pixel more than the rectangle's width and
        // height, so without the -1 its right and bottom edges would fall outside the swatch.
        painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    }
    m_backgroundColours.push_back(kWhite);
    m_backgroundCombo->addItem(QIcon(swatch), QString(), kWhite);

    if (!m_interface)
        return;
    if (m_interface->UseBackgroundPicture()) {
        // Only the file name is compared, so the stored picture is still found when the background
        // folder has another path. Without a match the combo keeps its current row.
        const QString preferred = QFileInfo(m_interface->BackgroundPicture().GetFilePath().ToQString()).fileName();
        for (int i = 0; i < m_backgroundPictures.size(); ++i)
            if (QFileInfo(m_backgroundPictures[i]).fileName() == preferred) {
                m_backgroundCombo->setCurrentIndex(i);
                break;
            }
    } else {
        // The mask drops the top byte, as the listed colours have only 24 bits and would not
        // compare equal with it.
        const int32_t preferred = m_interface->BackgroundColour() & 0xFFFFFF;
        for (size_t i = 0; i < m_backgroundColours.size(); ++i)
            if (m_backgroundColours[i] == preferred) {
                // With 5 pictures, the first colour is row 5.
                m_backgroundCombo->setCurrentIndex(int(m_backgroundPictures.size() + i));
                break;
            }
    }
}

void PR_PreferencesDlg::SaveGeneralPage()
{
    if (!m_backgroundCombo || !m_interface)
        return;
    const int index = m_backgroundCombo->currentIndex();
    // With no row selected the stored background is left alone.
    if (index < 0)
        return;
    // Undoes the sum made on loading: with 5 pictures, row 5 is colour 0 and row 4 the last
    // picture.
    if (index >= m_backgroundPictures.size()) {
        const size_t colour = size_t(index - m_backgroundPictures.size());
        m_interface->SetUseBackgroundPicture(false);
        if (colour < m_backgroundColours.size())
            m_interface->SetBackgroundColour(m_backgroundColours[colour]);
    } else {
        m_interface->SetUseBackgroundPicture(true);
        m_interface->SetBackgroundPicture(PL_FileSpec(UT_String(m_backgroundPictures[index])));
    }
}

// Adds the commands of one mode to the list shared by all modes. An ID without an action is left
// out, and the mnemonic "&" is removed from the text. The sets come ordered by category and ID, so
// the whole list is sorted again by the text the user sees.
void PR_PreferencesDlg::LoadShortcutsPage(UI_Accelerators::Mode mode)
{
    if (!m_commandList || !m_accelerators)
        return;
    std::set<QString> categories;
    m_accelerators->GetCategories(mode, categories);
    for (const QString& category : categories) {
        std::set<QString> ids;
        m_accelerators->GetActionIds(mode, category, ids);
        for (const QString& id : ids)
            if (GUT_Action* action = m_accelerators->GetAction(id))
                new PR_CommandListItem(m_commandList, id, action->text().remove(QLatin1Char('&')));
    }
    m_commandList->sortItems(Qt::AscendingOrder);
    if (m_commandList->count() > 0)
        m_commandList->setCurrentRow(0);
    // Called directly because the list signals only a change of its current item; this way the
    // other controls are also set when the list is empty or the selection stays.
    OnCommandChanged(m_commandList->currentItem());
}

// The cast holds because the constructor empties the list and LoadShortcutsPage puts only
// PR_CommandListItem objects in it.
PR_CommandListItem* PR_PreferencesDlg::SelectedCommand() const
{
    return m_commandList ? static_cast<PR_CommandListItem*>(m_commandList->currentItem()) : nullptr;
}

void PR_PreferencesDlg::OnCommandChanged(QListWidgetItem* item)
{
    if (!m_newShortcutButton)
        return;
    const auto* command = static_cast<PR_CommandListItem*>(item);
    QString description;
    if (command) {
        const auto entry = m_keySequenceMap.find(command->GetId());
        // A command missing from the map is shown as having no key.
        m_newShortcutButton->SetKeySequence(entry != m_keySequenceMap.end() ? entry->second.first : QKeySequence());
        if (m_accelerators)
            m_accelerators->GetActionDescription(command->GetId(), description);
    } else {
        m_newShortcutButton->SetKeySequence(QKeySequence());
    }
    if (m_descriptionLabel)
        m_descriptionLabel->setText(description);
    // Takes the button's text, so it must follow SetKeySequence, or it would show the key of the
    // command selected before.
    if (m_currentKeyLabel)
        m_currentKeyLabel->setText(m_newShortcutButton->text());
    if (m_currentlyAssignedTo)
        m_currentlyAssignedTo->clear();
}

// Stores the key only if it is neither prohibited nor taken by a command that can be active at the
// same time. A refusal leaves the map unchanged and returns without calling OnCommandChanged,
// which would wipe the message just shown.
void PR_PreferencesDlg::OnShortcutChanged()
{
    const PR_CommandListItem* command = SelectedCommand();
    if (!command || !m_newShortcutButton)
        return;
    const QKeySequence key = m_newShortcutButton->KeySequence();
    if (UI_Accelerators::IsProhibited(key)) {
        if (m_currentlyAssignedTo)
            m_currentlyAssignedTo->setPlainText(PrefsText(u"IDS_PROHIBITED_KEY_ASSIGNEMENT").ToQString());
        return;
    }
    // Global is the strictest start value: if the mode is not found, the key is checked against
    // the commands of all modes.
    UI_Accelerators::Mode mode = UI_Accelerators::kGlobal;
    if (m_accelerators)
        m_accelerators->GetActionMode(command->GetId(), mode);
    // An empty key is not checked, since any number of commands may have none.
    if (!key.isEmpty())
        for (const auto& [id, entry] : m_keySequenceMap) {
            if (id == command->GetId() || entry.first != key)
                continue;
            // A kDrawingMode command may thus share its key with a kScenePlanningMode one, while a
            // kGlobal command clashes with both.
            const UI_Accelerators::Mode other = entry.second;
            // Two modes other than global, and different, never meet.
            if (mode != UI_Accelerators::kGlobal && other != UI_Accelerators::kGlobal && mode != other)
                continue;
            // Names the command that holds the key, by its description or, failing that, by its
            // action's text.
            QString text;
            if (m_accelerators && (!m_accelerators->GetActionDescription(id, text) || text.isEmpty()))
                if (GUT_Action* action = m_accelerators->GetAction(id))
                    text = action->text().remove(QLatin1Char('&'));
            if (m_currentlyAssignedTo)
                m_currentlyAssignedTo->setPlainText(text);
            return;
        }
    m_keySequenceMap[command->GetId()] = {key, mode};
    OnCommandChanged(m_commandList->currentItem());
}

void PR_PreferencesDlg::OnRemoveButtonClicked()
{
    const PR_CommandListItem* command = SelectedCommand();
    if (!command)
        return;
    UI_Accelerators::Mode mode = UI_Accelerators::kGlobal;
    if (m_accelerators)
        m_accelerators->GetActionMode(command->GetId(), mode);
    // The entry is kept with an empty key instead of being erased, so the map handed over on
    // Accept still says that this command has no shortcut.
    m_keySequenceMap[command->GetId()] = {QKeySequence(), mode};
    OnCommandChanged(m_commandList->currentItem());
}

void PR_PreferencesDlg::OnResetAllButtonClicked()
{
    if (m_accelerators)
        m_accelerators->LoadFromDefaults(m_keySequenceMap);
    // The selected command is shown anew, as its entry in the map may have changed.
    OnCommandChanged(m_commandList ? m_commandList->currentItem() : nullptr);
}

void PR_PreferencesDlg::OnShowAllTipsAgainButtonClicked()
{
    ShowMeAllAnnoyingMessageAgain();
}

void PR_PreferencesDlg::OnPageChanged(QWidget*) { }

void PR_PreferencesDlg::OnGlobalLibraryBrowseButtonClicked() { }

void PR_PreferencesDlg::OnCoordinateUnitsComboBoxActivated(int) { }

// The onion-skin counts, fixed by the product or chosen by the user.
void PR_PreferencesDlg::LoadInterfacePage()
{
    const bool fixed = ConfigBool(UT_ConfigKey::kFixedOnionSkinCounts);
    // Fixed counts win over the stored ones, and without rendering preferences the count is 0.
    const std::pair<QComboBox*, int32_t> combos[] = {
        {m_onionSkinPrev,
            fixed             ? ConfigInt(UT_ConfigKey::kOnionSkinPrevDefault)
                : m_rendering ? m_rendering->m_onionSkinPrev
                              : 0},
        {m_onionSkinNext,
            fixed             ? ConfigInt(UT_ConfigKey::kOnionSkinNextDefault)
                : m_rendering ? m_rendering->m_onionSkinNext
                              : 0},
    };
    for (const auto& [combo, count] : combos) {
        if (!combo)
            continue;
        // The count is used as a row number here, while SaveInterfacePage reads the row's text as
        // a number, so row n of the form must read "n". A count beyond the rows shows the last
        // one: 9 in a combo of 4 rows selects row 3.
        combo->setCurrentIndex(std::clamp(count, 0, combo->count() - 1));
        combo->setEnabled(!fixed);
    }
}

void PR_PreferencesDlg::SaveInterfacePage()
{
    // With fixed counts the combos show the product's values, which must not overwrite the user's
    // stored ones.
    if (ConfigBool(UT_ConfigKey::kFixedOnionSkinCounts) || !m_rendering)
        return;
    if (m_onionSkinPrev)
        m_rendering->m_onionSkinPrev = m_onionSkinPrev->currentText().toInt();
    if (m_onionSkinNext)
        m_rendering->m_onionSkinNext = m_onionSkinNext->currentText().toInt();
}

void PR_PreferencesDlg::LoadLightTablePage()
{
    if (!m_preferences)
        return;
    if (m_previousDrawingColor)
        m_previousDrawingColor->SetColor(Unpacked(m_preferences->m_colorBefore));
    if (m_nextDrawingColor)
        m_nextDrawingColor->SetColor(Unpacked(m_preferences->m_colorAfter));
    if (m_enableColorShading)
        m_enableColorShading->setChecked(m_preferences->m_enableOSShade);
}

void PR_PreferencesDlg::SaveLightTablePage()
{
    if (!m_preferences)
        return;
    if (m_previousDrawingColor)
        m_preferences->m_colorBefore = Packed(m_previousDrawingColor->GetColor());
    if (m_nextDrawingColor)
        m_preferences->m_colorAfter = Packed(m_nextDrawingColor->GetColor());
    if (m_enableColorShading)
        m_preferences->m_enableOSShade = m_enableColorShading->isChecked();
}

void PR_PreferencesDlg::LoadDisplayPage()
{
    if (!m_preferences)
        return;
    if (m_rendererType) {
        // A stored type the combo does not offer shows the first entry.
        const int index = m_rendererType->findData(m_preferences->RendererType());
        m_rendererType->setCurrentIndex(std::max(index, 0));
    }
    if (m_useFSAA)
        m_useFSAA->setChecked(m_preferences->m_openGLFSAA);
    if (m_bitmapMemorySlider) {
        // The range comes first because a slider cuts a value to the range it has: under Qt's
        // default of 0 to 99, a stored 100 would become 99.
        m_bitmapMemorySlider->setRange(1, 100);
        m_bitmapMemorySlider->setValue(m_preferences->GetMaximumBitmapMemoryPercent());
    }
}

// Tied to clicks, which setChecked does not cause, so loading the page raises no notice. The first
// click brings it up whether it turns the box on or off.
void PR_PreferencesDlg::OnFSAAClicked()
{
    if (s_restartNoticeShown)
        return;
    s_restartNoticeShown = true;
    UT_InfoMessage(PrefsText(u"IDS_PR_RESTART_NEEDED"));
}

void PR_PreferencesDlg::SaveDisplayPage()
{
    if (!m_preferences)
        return;
    // If the stored type was not on offer, accepting replaces it with that of the entry shown.
    if (m_rendererType)
        m_preferences->SetRendererType(m_rendererType->currentData().toInt());
    if (m_useFSAA)
        m_preferences->m_openGLFSAA = m_useFSAA->isChecked();
    if (m_bitmapMemorySlider) {
        m_preferences->SetMaximumBitmapMemoryPercent(m_bitmapMemorySlider->value());
        // Asked for after the new percentage is set, so the cache gets the limit that belongs to
        // it, and gets it at once.
        UT_SimpleCacheMgr::Instance()->SetMaximumTotalMemoryUsage(m_preferences->GetMaximumBitmapMemory());
    }
}

void PR_PreferencesDlg::LoadAdvancedPage()
{
    if (m_enableAdvancedOptions && m_interface)
        m_enableAdvancedOptions->setChecked(m_interface->AdvOptionsEnabled());
}

void PR_PreferencesDlg::SaveAdvancedPage()
{
    if (m_enableAdvancedOptions && m_interface)
        m_interface->SetAdvOptionsEnabled(m_enableAdvancedOptions->isChecked());
}

// The pages are saved before the base class accepts, while the controls still hold what the user
// chose. The key map is handed over whole, with the commands the user did not touch.
void PR_PreferencesDlg::Accept()
{
    SaveGeneralPage();
    if (m_accelerators)
        m_accelerators->LoadFromKeySequenceMap(m_keySequenceMap);
    SaveInterfacePage();
    SaveLightTablePage();
    SaveDisplayPage();
    SaveAdvancedPage();
    UI_DialogController::Accept();
}
