#pragma once

#include "CUI_MainColorPickerMgr.h"
#include "KVOApplication.h"

#include <QPointer>

#include <memory>

class GUT_CmdUI;

// Pellar's application: it starts in the middle user level, gives the XML
// views the product's texts and files, and adds the side-panel and help
// commands.
class QZApplication : public KVOApplication
{
    Q_OBJECT

public:
    QZApplication(int& argc, char** argv);
    ~QZApplication() override;

    // The main window's colour pots replace the plain colour buttons.
    void SetupColorUI() override;
    void TextToolBrushSizeToolSwapper(bool textTool) override;
    // The strip-page export dialog.
    EX_ExportDialogInterface* CreateExportDialog(
        const std::vector<EX_ExporterBase*>& exporters, CAnimationSetObj* set, QWidget* parent) override;
    bool SaveColorPots(const UT_String& path) override;
    bool RestoreColorPots(const UT_String& path) override;
    // The colour-pot manager of the document's window; null without one.
    CUI_MainColorPickerMgr* GetColorPotManager() const { return m_colorPots; }

public Q_SLOTS:
    void OnHelp() override;
    // The quick-start video when one is installed; this product ships a
    // one-page quick start in its place.
    void ShowQuickStartVideo() override;
    // Edits the selected colour pot's colour.
    void OnEditCurrentColor() override;
    virtual void OnHelpTakeATour();
    void OnShowDrawingTools();
    void OnShowArtLibrary();
    void OnSwitchBetweenArtLibAndTools();
    void OnUpdateSwitchBetweenArtLibAndTools(GUT_CmdUI* state);

private:
    class ColorLink;

    // Makes `page` the current page of the stacked widget `stack` of the
    // main window; false when either is missing.
    bool ShowPage(const char* stack, const char* page);
    bool IsPageShown(const char* stack, const char* page) const;

    std::unique_ptr<ColorLink> m_colorLink;
    QPointer<CUI_MainColorPickerMgr> m_colorPots;
};
