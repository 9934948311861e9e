/*
 * Loads importer plug-ins and finds the importer that can read a file. The first lookup or filter
 * request runs the scan, which opens each plug-in and calls its entry with this object, through
 * which it can register importers as borrowed pointers. Lookups and dialog filters walk the
 * drawing importers in that order and ask them for their extensions and names afresh. The opened
 * handles are kept until the destructor, because the importers live inside the plug-ins. The undo
 * manager and the current palette list come from the target set, and are null without one.
 */
#include "IM_FrameworkImpl.h"

#include "CAnimationSetObj.h"
#include "IM_MessageHandlerImpl.h"
#include "IM_PaletteManagerImpl.h"
#include "PL_FilePath.h"
#include "UT_String.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// ASCII case folding: extensions are compared as the file system spells
// them, without locale.
std::string imfwLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
    return text;
}

std::vector<std::string> imfwExtensions(SDK_DrawingImporter* importer)
{
    std::vector<std::string> extensions;
    const int count = importer->GetExtensionCount();
    // The limit of 256 bounds the loop whatever count a plug-in reports, and a null extension is
    // skipped because no std::string can be built from it.
    for (int i = 0; i < count && i < 256; ++i)
        if (const char* extension = importer->GetExtension(i))
            extensions.emplace_back(extension);
    return extensions;
}

std::string imfwFormatName(SDK_DrawingImporter* importer)
{
    const char* name = importer->GetFormatName();
    return name ? std::string(name) : std::string();
}

} // namespace

IM_FrameworkImpl::IM_FrameworkImpl()
    : m_paletteManager(std::make_unique<IM_PaletteManagerImpl>())
    , m_messageHandler(std::make_unique<IM_MessageHandlerImpl>())
{ }

IM_FrameworkImpl::~IM_FrameworkImpl()
{
    // The importers live in the plug-ins' own memory: forget them first.
    m_drawingImporters.clear();
    m_movieImporters.clear();
    for (Bundle bundle : m_bundles)
        dlclose(bundle);
}

IM_FrameworkImpl* IM_FrameworkImpl::GetInstance()
{
    static IM_FrameworkImpl framework;
    return &framework;
}

void IM_FrameworkImpl::RegisterDrawingImporter(SDK_DrawingImporter* importer)
{
    // A second registration of the same importer is ignored, so it keeps its first place and its
    // turn in lookups.
    if (importer
        && std::find(m_drawingImporters.begin(), m_drawingImporters.end(), importer) == m_drawingImporters.end())
        m_drawingImporters.push_back(importer);
}

void IM_FrameworkImpl::UnregisterDrawingImporter(SDK_DrawingImporter* importer)
{
    m_drawingImporters.erase(
        std::remove(m_drawingImporters.begin(), m_drawingImporters.end(), importer), m_drawingImporters.end());
}

void IM_FrameworkImpl::RegisterMovieImporter(SDK_MovieImporter* importer)
{
    if (importer && std::find(m_movieImporters.begin(), m_movieImporters.end(), importer) == m_movieImporters.end())
        m_movieImporters.push_back(importer);
}

void IM_FrameworkImpl::UnregisterMovieImporter(SDK_MovieImporter* importer)
{
    m_movieImporters.erase(
        std::remove(m_movieImporters.begin(), m_movieImporters.end(), importer), m_movieImporters.end());
}

SDK_MessageHandler* IM_FrameworkImpl::GetMessageHandler()
{
    return m_messageHandler.get();
}

SDK_PaletteManager* IM_FrameworkImpl::GetPaletteManager()
{
    return m_paletteManager.get();
}

std::string IM_FrameworkImpl::PluginFolder()
{
    // The program's own file, as the kernel knows it: no environment
    // variable or working folder has a say.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || program.empty())
        return std::string();
    // The first parent drops the file name, the second the folder: "/opt/app/bin/program" gives
    // "/opt/app/PlugIns".
    return (program.parent_path().parent_path() / "PlugIns").string();
}

IM_FrameworkImpl::Bundle IM_FrameworkImpl::LoadModule(const PL_FileSpec& path)
{
    const std::string file = path.GetUTF8Path();
    if (file.empty())
        return nullptr;
    // RTLD_NOW makes a plug-in with unresolved functions fail here instead of in the middle of an
    // import; RTLD_LOCAL keeps its symbols from serving libraries opened later.
    return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* IM_FrameworkImpl::GetModuleFunction(Bundle bundle, const char* name)
{
    return bundle && name ? dlsym(bundle, name) : nullptr;
}

bool IM_FrameworkImpl::LoadPlugin(const PL_FileSpec& path)
{
    Bundle bundle = LoadModule(path);
    if (!bundle)
        return false;
    auto init = reinterpret_cast<SDK_ImporterInitFunction>(GetModuleFunction(bundle, "SDKImporterInit"));
    if (!init) {
        dlclose(bundle);
        return false;
    }
    // From here on the bundle must stay open until the destructor, since the entry may register
    // importers that live in it.
    m_bundles.push_back(bundle);
    init(this);
    return true;
}

void IM_FrameworkImpl::ScanPlugins()
{
    if (m_scanned)
        return;
    // Set before any loading, so a plug-in whose entry asks for an importer does not start a
    // second scan; a missing folder is not looked for again either.
    m_scanned = true;
    const std::string folder = PluginFolder();
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
        return;
    // By name, so that registration order does not depend on how the file
    // system lists the folder.
    std::vector<std::filesystem::path> files;
    // A listing error ends the loop, but the files collected so far are still loaded.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (imfwLower(it->path().extension().string()) == ".so" && it->is_regular_file(error))
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files)
        LoadPlugin(PL_FileSpec(UT_String(file.string().c_str())));
}

SDK_DrawingImporter* IM_FrameworkImpl::GetDrawingImporterFor(const PL_FileSpec& file)
{
    ScanPlugins();
    const std::string extension = imfwLower(file.GetExtension().utf8());
    // A file without an extension matches no importer, not even one that reports an empty
    // extension.
    if (extension.empty())
        return nullptr;
    for (SDK_DrawingImporter* importer : m_drawingImporters)
        for (const std::string& candidate : imfwExtensions(importer))
            if (imfwLower(candidate) == extension)
                return importer;
    return nullptr;
}

void IM_FrameworkImpl::GetAllDrawingImportersDialogFilter(UT_String& filter)
{
    ScanPlugins();
    std::string list;
    // "ai" is left out here because it is appended once after the loop. An importer "Foo" with
    // "ai" and "pdf", alone in the list, gives "All Supported Types (*.pdf *.ai)" at the start and
    // "Foo(*.ai *.pdf);;" as its own entry.
    for (SDK_DrawingImporter* importer : m_drawingImporters)
        for (const std::string& extension : imfwExtensions(importer))
            if (extension != "ai")
                list += "*." + extension + " ";
    list += "*.ai";
    std::string text = "All Supported Types (" + list + ");;Illustrator Files (*.ai);;";
    for (SDK_DrawingImporter* importer : m_drawingImporters) {
        std::string patterns;
        for (const std::string& extension : imfwExtensions(importer))
            patterns += (patterns.empty() ? "*." : " *.") + extension;
        text += imfwFormatName(importer) + "(" + patterns + ");;";
    }
    text += "All Files (*)";
    filter = UT_String(text.c_str());
}

bool IM_FrameworkImpl::GetAllDrawingImportersDialogFilter(std::map<std::string, std::set<std::string>>& formats)
{
    ScanPlugins();
    for (SDK_DrawingImporter* importer : m_drawingImporters) {
        // Importers with the same format name share one set, and entries already in `formats`
        // stay, since the map is not cleared.
        std::set<std::string>& extensions = formats[imfwFormatName(importer)];
        for (const std::string& extension : imfwExtensions(importer))
            extensions.insert(extension);
    }
    return true;
}

UT_UndoRedoManager* IM_FrameworkImpl::GetUndoRedoManager() const
{
    return m_target ? m_target->GetUndoRedoManager() : nullptr;
}

CM_PaletteList* IM_FrameworkImpl::GetPaletteList() const
{
    return m_target ? m_target->GetCurrentPaletteList() : nullptr;
}
