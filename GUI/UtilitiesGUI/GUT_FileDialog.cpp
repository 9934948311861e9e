/*
 * Runs the open and save dialogs along one path. A public call builds a Request starting in the
 * folder remembered for its key, RunDialog hands it to the installed runner or to Qt's static
 * dialog functions, and the answer comes back as a list of path strings, empty on cancel. Opening
 * turns the paths into file specs and orders a multiple selection; saving repeats the dialog until
 * a name is accepted or the user cancels. The key's folder is stored only once a result is
 * accepted.
 */
#include "GUT_FileDialog.h"

#include "PL_FileUtils.h"
#include "PR_Preferences.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <map>

bool GUT_FileDialog::g_inFileDialog = false;

namespace {

constexpr char16_t kSection[] = u"UserFilePath";

GUT_FileDialog::Runner& InstalledRunner()
{
    // Built on the first call and empty until SetRunner fills it; RunDialog takes an empty runner
    // to mean Qt's own dialogs.
    static GUT_FileDialog::Runner runner;
    return runner;
}

QStringList RunToolkitDialog(const GUT_FileDialog::Request& request)
{
    switch (request.kind) {
    case GUT_FileDialog::Request::kOpenMany:
        return QFileDialog::getOpenFileNames(request.parent, request.caption, request.start, request.filter);
    case GUT_FileDialog::Request::kOpenOne: {
        const QString file
            = QFileDialog::getOpenFileName(request.parent, request.caption, request.start, request.filter);
        // Qt reports a cancelled dialog as an empty string. Wrapped in a list it would count as
        // one chosen path, since callers test the list for emptiness.
        return file.isEmpty() ? QStringList() : QStringList(file);
    }
    case GUT_FileDialog::Request::kSave: {
        // The replace question is asked afterwards, once the extension is
        // in place.
        const QString file = QFileDialog::getSaveFileName(
            request.parent, request.caption, request.start, request.filter, nullptr, QFileDialog::DontConfirmOverwrite);
        return file.isEmpty() ? QStringList() : QStringList(file);
    }
    }
    return QStringList();
}

// Runs one dialog with `g_inFileDialog` set and the parent window kept from
// input, restoring both however the dialog ends.
QStringList RunDialog(const GUT_FileDialog::Request& request)
{
    struct Scope
    {
        explicit Scope(QWidget* parent)
            : m_parent(parent)
            , m_wasEnabled(parent && parent->isEnabled())
        {
            if (m_parent)
                m_parent->setEnabled(false);
            GUT_FileDialog::g_inFileDialog = true;
        }
        ~Scope()
        {
            GUT_FileDialog::g_inFileDialog = false;
            if (m_parent)
                m_parent->setEnabled(m_wasEnabled);
        }
        // The dialog runs its own event loop, in which the parent can be deleted; the pointer then
        // turns null and the destructor skips it.
        QPointer<QWidget> m_parent;
        // A parent that was disabled before the dialog must stay disabled after it.
        bool m_wasEnabled;
    } scope(request.parent);
    // Held by reference, not copied, so a runner must not install another one while it runs.
    const GUT_FileDialog::Runner& runner = InstalledRunner();
    return runner ? runner(request) : RunToolkitDialog(request);
}

// Paths that IFileSpec rejects with a nonzero result, or that give an invalid spec, are dropped
// without a message, so the result can be shorter than the selection.
std::vector<PL_FileSpec> ToFiles(const QStringList& paths)
{
    std::vector<PL_FileSpec> files;
    for (const QString& path : paths) {
        PL_FileSpec file;
        if (file.IFileSpec(UT_String(path)) == 0 && file.IsValid())
            files.push_back(file);
    }
    return files;
}

PL_FileSpec FolderOf(const PL_FileSpec& file)
{
    PL_FileSpec folder(file);
    folder.Up();
    return folder;
}

// The stem split into its prefix and the trailing digits; a stem of digits
// only is its own prefix and has no number.
void SplitStem(const PL_FileSpec& file, UT_String& prefix, UT_String& number)
{
    // For walk01 the scan stops behind the k, giving prefix walk and number 01, zero included. For
    // 2024 it reaches 0 and the whole stem becomes the prefix; otherwise all digit-only names
    // would share one empty prefix.
    const UT_String stem = file.GetName(false);
    size_t digits = stem.size();
    while (digits > 0 && stem[digits - 1] >= u'0' && stem[digits - 1] <= u'9')
        --digits;
    if (digits == 0) {
        prefix = stem;
        number.clear();
        return;
    }
    prefix = stem.substr(0, digits);
    number = stem.substr(digits);
}

// Compares decimal digit texts by value, however long they are.
bool NumberLess(const UT_String& a, const UT_String& b)
{
    auto significant = [](const UT_String& digits) {
        const size_t first = digits.find_first_not_of(u'0');
        return first == UT_String::npos ? std::u16string_view() : std::u16string_view(digits).substr(first);
    };
    // Without leading zeros the longer text is the larger number: 007 becomes 7 and sorts before
    // 10. Equal lengths compare digit by digit. Nothing is converted to an integer, so long
    // numbers cannot overflow. An empty text and 000 both reduce to nothing and are equal.
    const std::u16string_view x = significant(a), y = significant(b);
    return x.size() != y.size() ? x.size() < y.size() : x < y;
}

UT_String GUTString(const char16_t* id)
{
    return UT_LoadString(id, "GUT_Strings");
}

} // namespace

UT_FileList::UT_FileList(const UT_String& prefix, const PL_FileSpec& first)
    : m_prefix(prefix)
    , m_files {first}
{ }

void UT_FileList::SortByNumber()
{
    // Stable because walk1 and walk01 compare equal and must keep the order in which they were
    // added.
    std::stable_sort(m_files.begin(), m_files.end(), [](const PL_FileSpec& a, const PL_FileSpec& b) {
        UT_String prefix, x, y;
        SplitStem(a, prefix, x);
        SplitStem(b, prefix, y);
        return NumberLess(x, y);
    });
}

GUT_FileDialog::Runner GUT_FileDialog::SetRunner(Runner runner)
{
    Runner previous = std::move(InstalledRunner());
    InstalledRunner() = std::move(runner);
    return previous;
}

std::vector<PL_FileSpec> GUT_FileDialog::OrderNumberedSequences(const std::vector<PL_FileSpec>& files)
{
    // The map supplies the order of the sequences by prefix, and each group is then sorted by
    // number: walk10, run1, walk2 becomes run1, walk2, walk10.
    std::map<UT_String, UT_FileList> groups;
    for (const PL_FileSpec& file : files) {
        UT_String prefix, number;
        SplitStem(file, prefix, number);
        const auto found = groups.find(prefix);
        if (found == groups.end())
            groups.emplace(prefix, UT_FileList(prefix, file));
        else
            found->second.Add(file);
    }
    std::vector<PL_FileSpec> ordered;
    ordered.reserve(files.size());
    for (auto& [prefix, group] : groups) {
        group.SortByNumber();
        ordered.insert(ordered.end(), group.GetFiles().begin(), group.GetFiles().end());
    }
    return ordered;
}

std::vector<PL_FileSpec> GUT_FileDialog::GetOpenFileName(bool multiple, const PL_FileSpec& defaultFolder,
    const UT_String& filter, QWidget* parent, const char* key, const UT_String& caption)
{
    const PL_FileSpec start = GUT_GetUserFilePath(key, defaultFolder);
    const Request request {multiple ? Request::kOpenMany : Request::kOpenOne, parent, caption.ToQString(),
        start.GetFilePath().ToQString(), filter.ToQString()};
    std::vector<PL_FileSpec> files = ToFiles(RunDialog(request));
    // Reached on cancel and also when no chosen path was usable; the remembered folder then stays
    // as it was.
    if (files.empty())
        return files;
    GUT_SetUserFilePath(key, FolderOf(files.front()));
    return multiple ? OrderNumberedSequences(files) : files;
}

PL_FileSpec GUT_FileDialog::GetSaveAsFileName(const PL_FileSpec& defaultFolder, const UT_String& defaultName,
    const UT_String& filter, const UT_String& extension, QWidget* parent, const char* key, const UT_String& caption)
{
    UT_String start = GUT_GetUserFilePath(key, defaultFolder).GetFilePath();
    start += u'/';
    start += defaultName;
    const Request request {Request::kSave, parent, caption.ToQString(), start.ToQString(), filter.ToQString()};
    const UT_String title = GUTString(u"IDS_GUT_SAVE_AS");
    // Each refusal reopens the dialog with the same request, so the default name is proposed
    // again, not the one just typed.
    for (;;) {
        const QStringList answer = RunDialog(request);
        if (answer.isEmpty() || answer.front().isEmpty())
            return PL_FileSpec();
        PL_FileSpec file;
        file.IFileSpec(UT_String(answer.front()));
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole answer is taken.
        const UT_String typed = UT_String(answer.front()).substr(UT_String(answer.front()).rfind(u'/') + 1);
        if (!extension.empty())
            file.SetExtension(extension);
        const UT_String name = file.GetName(true);
        // Both names are checked because SetExtension can change what was typed. The warning
        // quotes the typed name, the replace question below the final one.
        if (typed.empty() || !ValidateFileName(typed) || !file.IsValid() || !ValidateFileName(name)) {
            UT_MessageBox(UT_MessageHandler::kWarning, title,
                UT_FormatMessage(GUTString(u"IDS_GUT_FILENAME_INVALID"), typed), UT_String(), UT_String(), UT_String());
            continue;
        }
        // Must come after SetExtension, so that the question concerns the file that is returned
        // and not the name as typed.
        if (file.IsFile() || file.IsFolder()) {
            const int replace = UT_MessageBox(UT_MessageHandler::kInformation, title,
                UT_FormatMessage(GUTString(u"IDS_GUT_FILENAME_EXIST"), name), u"Yes", u"No", UT_String());
            if (replace != 1)
                continue;
        }
        GUT_SetUserFilePath(key, FolderOf(file));
        return file;
    }
}

PL_FileSpec GUT_GetUserFilePath(const char* key, const PL_FileSpec& defaultFolder)
{
    // A null key means nothing is remembered: the caller's folder is used here, and
    // GUT_SetUserFilePath stores nothing.
    if (!key)
        return defaultFolder;
    const PL_FileSpec stored = PR_Preferences::GetInstance().LoadUserPathPref(kSection, UT_String(key), PL_FileSpec());
    return stored.IsValid() && stored.IsFolder() ? stored : defaultFolder;
}

void GUT_SetUserFilePath(const char* key, const PL_FileSpec& folder)
{
    // An invalid folder is ignored, so it cannot overwrite the one stored earlier.
    if (key && folder.IsValid())
        PR_Preferences::GetInstance().StoreUserPathPref(kSection, UT_String(key), folder);
}
