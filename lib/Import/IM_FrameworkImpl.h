#pragma once

#include "SDK_ImporterSDK.h"
#include "UT_String.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CAnimationSetObj;
class CM_PaletteList;
class IM_MessageHandlerImpl;
class IM_PaletteManagerImpl;
class PL_FileSpec;
class UT_UndoRedoManager;

// The one framework of importer plug-ins for the run. Plug-ins are the
// "*.so" files of the "PlugIns" folder beside the program's folder, and only
// those: no variable or user file can name another folder, since a plug-in
// runs as part of the program. They are scanned once, on first use.
class IM_FrameworkImpl : public SDK_Framework
{
public:
    // An opened plug-in (a dlopen handle).
    using Bundle = void*;

    static IM_FrameworkImpl* GetInstance();
    ~IM_FrameworkImpl() override;
    IM_FrameworkImpl(const IM_FrameworkImpl&) = delete;
    IM_FrameworkImpl& operator=(const IM_FrameworkImpl&) = delete;

    // Registration keeps the order of arrival: the first importer that
    // claims an extension wins, the same way in every run.
    void RegisterDrawingImporter(SDK_DrawingImporter* importer) override;
    void UnregisterDrawingImporter(SDK_DrawingImporter* importer) override;
    void RegisterMovieImporter(SDK_MovieImporter* importer) override;
    void UnregisterMovieImporter(SDK_MovieImporter* importer) override;
    SDK_MessageHandler* GetMessageHandler() override;
    SDK_PaletteManager* GetPaletteManager() override;

    IM_MessageHandlerImpl* GetMessageHandlerImpl() const { return m_messageHandler.get(); }
    IM_PaletteManagerImpl* GetPaletteManagerImpl() const { return m_paletteManager.get(); }

    // Opens every plug-in of the plug-in folder; only the first call works.
    void ScanPlugins();
    // "PlugIns" in the parent of the program's folder.
    static std::string PluginFolder();
    // Null when the file cannot be opened as a plug-in.
    static Bundle LoadModule(const PL_FileSpec& path);
    static void* GetModuleFunction(Bundle bundle, const char* name);
    // Opens the plug-in and runs its entry; a plug-in without the entry is
    // closed again. Whether it was kept.
    bool LoadPlugin(const PL_FileSpec& path);

    // The first importer, in registration order, with one of its extensions
    // equal to the file's, ignoring case; null for none.
    SDK_DrawingImporter* GetDrawingImporterFor(const PL_FileSpec& file);
    // The plug-in dialog's filter: all supported types, Illustrator files,
    // one entry per importer, all files.
    void GetAllDrawingImportersDialogFilter(UT_String& filter);
    // Format name -> its extensions, for the general importer.
    bool GetAllDrawingImportersDialogFilter(std::map<std::string, std::set<std::string>>& formats);

    void SetTarget(CAnimationSetObj* set) { m_target = set; }
    CAnimationSetObj* GetTarget() const { return m_target; }
    UT_UndoRedoManager* GetUndoRedoManager() const;
    CM_PaletteList* GetPaletteList() const;

    const std::vector<SDK_DrawingImporter*>& GetDrawingImporters() const { return m_drawingImporters; }

private:
    IM_FrameworkImpl();

    CAnimationSetObj* m_target = nullptr;
    std::vector<SDK_DrawingImporter*> m_drawingImporters;
    std::vector<SDK_MovieImporter*> m_movieImporters;
    std::vector<Bundle> m_bundles;
    std::unique_ptr<IM_PaletteManagerImpl> m_paletteManager;
    bool m_scanned = false;
    std::unique_ptr<IM_MessageHandlerImpl> m_messageHandler;
};
