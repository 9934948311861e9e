#pragma once

#include "UI_Accelerators.h"
#include "UI_DialogController.h"

#include <QListWidgetItem>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class PR_Preferences;
class PR_PrefsGUI;
class PR_PrefsRend;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class UI_ColorLabel;
class UI_HotKeyButton;

// One row of the shortcut list: the command's text without "&" and its
// action id.
class PR_CommandListItem : public QListWidgetItem
{
public:
    PR_CommandListItem(QListWidget* list, const QString& id, const QString& text);
    const QString& GetId() const { return m_id; }

private:
    QString m_id;
};

// The preferences dialog: application background, keyboard shortcuts,
// onion-skin counts, onion-skin colours and shading, renderer and bitmap
// memory, advanced options. It edits the preference objects and the
// action table in memory, all at once on OK; Cancel changes nothing.
// Prohibited and clashing shortcuts are refused with a text in the dialog.
class PR_PreferencesDlg : public UI_DialogController
{
    Q_OBJECT

public:
    // Renderer types of the combo's two entries: the QPainter back end and
    // OpenGL.
    static constexpr int32_t kPainterRenderer = 13;
    static constexpr int32_t kOpenGLRenderer = 14;

    PR_PreferencesDlg(PR_Preferences* preferences, PR_PrefsRend* rendering, PR_PrefsGUI* interface,
        UI_Accelerators* accelerators, QWidget* parent, const char* name);
    ~PR_PreferencesDlg() override;

    const UI_Accelerators::KeySequenceMap& WorkingShortcuts() const { return m_keySequenceMap; }

public Q_SLOTS:
    void Accept() override;
    void OnPageChanged(QWidget* page);
    void OnGlobalLibraryBrowseButtonClicked();
    void OnCommandChanged(QListWidgetItem* item);
    void OnShortcutChanged();
    void OnRemoveButtonClicked();
    void OnResetAllButtonClicked();
    void OnShowAllTipsAgainButtonClicked();
    void OnCoordinateUnitsComboBoxActivated(int index);
    void OnFSAAClicked();

private:
    void FindControls();
    void LoadGeneralPage();
    void LoadShortcutsPage(UI_Accelerators::Mode mode);
    void LoadInterfacePage();
    void LoadLightTablePage();
    void LoadDisplayPage();
    void LoadAdvancedPage();
    void SaveGeneralPage();
    void SaveInterfacePage();
    void SaveLightTablePage();
    void SaveDisplayPage();
    void SaveAdvancedPage();
    PR_CommandListItem* SelectedCommand() const;

    PR_Preferences* m_preferences;
    PR_PrefsRend* m_rendering;
    PR_PrefsGUI* m_interface;
    UI_Accelerators* m_accelerators;

    QPointer<QTabWidget> m_tabWidget;
    QPointer<QPushButton> m_removeButton;
    QPointer<QPushButton> m_resetAllButton;
    QPointer<QLabel> m_descriptionLabel;
    QPointer<QLabel> m_currentKeyLabel;
    QPointer<QPlainTextEdit> m_currentlyAssignedTo;
    QPointer<QListWidget> m_commandList;
    QPointer<UI_HotKeyButton> m_newShortcutButton;
    QPointer<QCheckBox> m_enableColorShading;
    QPointer<UI_ColorLabel> m_previousDrawingColor;
    QPointer<UI_ColorLabel> m_nextDrawingColor;
    QPointer<QCheckBox> m_useFSAA;
    QPointer<QComboBox> m_rendererType;
    QPointer<QCheckBox> m_disableHardwareAcceleration;
    QPointer<QComboBox> m_language;
    QPointer<QLabel> m_languageLabel;
    QPointer<QComboBox> m_onionSkinPrev;
    QPointer<QComboBox> m_onionSkinNext;
    QPointer<QCheckBox> m_enableAdvancedOptions;
    QPointer<QComboBox> m_backgroundCombo;
    QPointer<QSlider> m_bitmapMemorySlider;
    QPointer<QPushButton> m_showAllTipsAgainButton;

    QStringList m_backgroundPictures;
    std::vector<int32_t> m_backgroundColours;
    UI_Accelerators::KeySequenceMap m_keySequenceMap;
};
