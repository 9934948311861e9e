#pragma once

#include "KVOApplication.h"

class GUT_CmdUI;

// Pellar's application: it starts in the middle user level, gives the XML
// views the product's texts and files, and adds the side-panel and help
// commands.
class QZApplication : public KVOApplication
{
    Q_OBJECT

public:
    QZApplication(int& argc, char** argv);

    void TextToolBrushSizeToolSwapper(bool textTool) override;

public Q_SLOTS:
    void OnHelp() override;
    virtual void OnHelpTakeATour();
    void OnShowDrawingTools();
    void OnShowArtLibrary();
    void OnSwitchBetweenArtLibAndTools();
    void OnUpdateSwitchBetweenArtLibAndTools(GUT_CmdUI* state);

private:
    // Makes `page` the current page of the stacked widget `stack` of the
    // main window; false when either is missing.
    bool ShowPage(const char* stack, const char* page);
    bool IsPageShown(const char* stack, const char* page) const;
};
