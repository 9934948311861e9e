#pragma once

#include "PL_FilePath.h"
#include "UT_String.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

// One numbered sequence of a multiple selection: the files that share the
// prefix, the name before the trailing digits ("walk" of walk01.png).
class UT_FileList
{
public:
    UT_FileList(const UT_String& prefix, const PL_FileSpec& first);

    const UT_String& GetPrefix() const { return m_prefix; }
    const std::vector<PL_FileSpec>& GetFiles() const { return m_files; }
    void Add(const PL_FileSpec& file) { m_files.push_back(file); }
    // Ascending by number; a file without one counts as 0.
    void SortByNumber();

private:
    UT_String m_prefix;
    std::vector<PL_FileSpec> m_files;
};

// The open and save dialogs of the program. Each starts in the folder the
// user last chose for the same purpose, named by a dialog key ("ImageImport",
// "OpenSaveDoc", ...) under which the preferences section "UserFilePath"
// remembers it.
class GUT_FileDialog
{
public:
    // True exactly while one of these dialogs is open: shortcuts must not
    // run meanwhile.
    static bool g_inFileDialog;

    // The chosen files, none when cancelled. Several files come back with
    // numbered sequences in order (walk1, walk2, walk10), the sequences
    // ordered by their prefixes.
    static std::vector<PL_FileSpec> GetOpenFileName(bool multiple, const PL_FileSpec& defaultFolder,
        const UT_String& filter, QWidget* parent, const char* key, const UT_String& caption);
    // The file to write, with `extension` put in place of the typed one (an
    // empty extension keeps the name as typed); empty when cancelled. A
    // name the file system or other systems cannot take warns and asks
    // again, and so does refusing to replace an existing file.
    static PL_FileSpec GetSaveAsFileName(const PL_FileSpec& defaultFolder, const UT_String& defaultName,
        const UT_String& filter, const UT_String& extension, QWidget* parent, const char* key,
        const UT_String& caption);

    // The toolkit's dialog as these operations run it; tests answer in its
    // place.
    struct Request
    {
        enum Kind
        {
            kOpenOne,
            kOpenMany,
            kSave
        };
        Kind kind;
        QWidget* parent;
        QString caption;
        // The start folder; for a save, the start folder and default name.
        QString start;
        QString filter;
    };
    // Returns the chosen paths, none when cancelled.
    using Runner = std::function<QStringList(const Request&)>;
    // Installs `runner` (empty: the toolkit's dialogs) and returns the one
    // installed before.
    static Runner SetRunner(Runner runner);

    // The order of a multiple selection described above; every file is kept.
    static std::vector<PL_FileSpec> OrderNumberedSequences(const std::vector<PL_FileSpec>& files);
};

// The remembered folder of `key`, or `defaultFolder` when none is stored or
// the stored one no longer exists.
PL_FileSpec GUT_GetUserFilePath(const char* key, const PL_FileSpec& defaultFolder);
void GUT_SetUserFilePath(const char* key, const PL_FileSpec& folder);
