/*
 * Turns a string id into display text by searching JSON tables on disk, then strips menu markers
 * and expands macros. The byte-text overloads split id and table name and end in the two-argument
 * UT_LoadString, which asks Lookup for the override table first and the regular one second. Lookup
 * tries the language folder before the base folder and gets each table from LoadTable. Parsed
 * tables sit in one process-wide cache guarded by a mutex, and a stat on each access decides
 * whether a cached table is still current.
 */
#include "UT_LoadString.h"

#include "UT_Config.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kDefaultTable[] = "Localizable";
constexpr char kOverridePrefix[] = "overwr_";
// A string table is a small resource; anything larger is not one of ours.
constexpr off_t kMaxTableBytes = 16 * 1024 * 1024;

// One parsed table file and the file state it was parsed from.
struct StringTable
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};
    std::unordered_map<UT_String, UT_String> texts;

    // Device and inode catch a file replaced by another of equal size and time, which size and
    // modification time alone would miss.
    bool Matches(const struct stat& st) const
    {
        return device == st.st_dev && inode == st.st_ino && size == st.st_size && modified.tv_sec == st.st_mtim.tv_sec
            && modified.tv_nsec == st.st_mtim.tv_nsec;
    }
};

// Never destroyed, so that texts can still be loaded while the program exits.
std::mutex& CacheMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Keyed by file path and used only with CacheMutex held. The shared pointers let a caller go on
// reading a table after its entry has been replaced or erased.
std::unordered_map<std::string, std::shared_ptr<const StringTable>>& Cache()
{
    static auto* cache = new std::unordered_map<std::string, std::shared_ptr<const StringTable>>;
    return *cache;
}

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ExecutableFolder()
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    // readlink writes no terminating NUL, so the string is built from the returned length.
    std::string path(buffer, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The source tree's resources, for programs run from the build tree.
std::string SourceResources()
{
#ifdef PELLAR_SOURCE_RESOURCES
    return PELLAR_SOURCE_RESOURCES;
#else
    // Works only when the compiler was given an absolute path:
    // "/src/lib/Utilities/UT_LoadString.cpp" yields "/src/Resources", while a relative path yields
    // an empty string.
    std::string file = __FILE__;
    const std::size_t pos = file.rfind("/lib/Utilities/");
    if (file.empty() || file[0] != '/' || pos == std::string::npos)
        return {};
    return file.substr(0, pos) + "/Resources";
#endif
}

const std::string& InstalledResources()
{
    // Worked out on the first call and kept for the life of the process, so a folder created later
    // is not noticed.
    static const std::string* folder = new std::string([] {
        const std::string exe = ExecutableFolder();
        const std::string installed = exe.empty() ? std::string() : exe + "/../share/Pellar/Resources";
        if (!installed.empty() && IsDirectory(installed))
            return installed;
        const std::string source = SourceResources();
        if (!source.empty() && IsDirectory(source))
            return source;
        // Neither folder exists: the installed path is still returned, table lookups under it
        // miss, and ids stand as their own texts.
        return installed;
    }());
    return *folder;
}

// The user's language code; English, the language of the base tables, when
// the locale names none.
const std::string& Language()
{
    static const std::string* language = new std::string([] {
        const QString code = QLocale::languageToCode(QLocale::system().language());
        if (code.isEmpty() || code == QLatin1String("C"))
            return std::string("en");
        return code.toStdString();
    }());
    return *language;
}

std::shared_ptr<const StringTable> Parse(const std::string& path, const struct stat& st)
{
    auto table = std::make_shared<StringTable>();
    table->device = st.st_dev;
    table->inode = st.st_ino;
    table->size = st.st_size;
    table->modified = st.st_mtim;
    // An oversized file gives an empty table that still carries the file state, as does malformed
    // JSON further down. It is cached like a good one, so the file is not tried again until it
    // changes.
    if (st.st_size > kMaxTableBytes)
        return table;

    QByteArray bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        bytes.resize(static_cast<qsizetype>(st.st_size));
        // Trims the buffer to what was really read, in case the file shrank after the stat.
        bytes.resize(static_cast<qsizetype>(std::fread(bytes.data(), 1, bytes.size(), file)));
        std::fclose(file);
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return table;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString())
            table->texts.emplace(UT_String(it.key()), UT_String(it.value().toString()));
    }
    return table;
}

// The parsed table at `path`, read again only when the file changed; null
// when there is no such file.
std::shared_ptr<const StringTable> LoadTable(const std::string& path)
{
    struct stat st;
    const bool exists = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    // Held through parsing as well, so two threads asking for the same new table do not both parse
    // it.
    std::lock_guard lock(CacheMutex());
    auto& cache = Cache();
    if (!exists) {
        // Drops the entry of a deleted file, so its texts stop being served and its table can be
        // freed.
        cache.erase(path);
        return nullptr;
    }
    // For a path not seen before this inserts a null pointer, which the next test treats as out of
    // date.
    auto& entry = cache[path];
    if (!entry || !entry->Matches(st))
        entry = Parse(path, st);
    return entry;
}

std::optional<UT_String> Lookup(const std::string& table, const UT_String& id)
{
    const std::string root = UT_ResourcesFolder();
    const std::string file = table + ".json";
    // The fallback works per id, not per file: an id absent from the language's table is still
    // looked for in the base table.
    for (const std::string& folder : {root + "/" + Language() + "/Strings/", root + "/Strings/"}) {
        const auto parsed = LoadTable(folder + file);
        if (!parsed)
            continue;
        const auto it = parsed->texts.find(id);
        if (it != parsed->texts.end())
            return it->second;
    }
    return std::nullopt;
}

// Table names come from code, but they become file names: keep them inside
// the Strings folders.
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos;
}

} // namespace

std::string UT_ResourcesFolder()
{
    // Read on every call, unlike the cached installed folder, so a changed variable takes effect
    // at the next lookup. An empty value counts as unset.
    const char* overridden = std::getenv("PELLAR_RESOURCES");
    if (overridden && overridden[0] != '\0')
        return overridden;
    return InstalledResources();
}

UT_String UT_LoadString(const UT_String& id, const char* table)
{
    const std::string name = table && table[0] != '\0' ? table : kDefaultTable;
    // A table name that IsPlainName rejects leaves this value in place, so the id itself goes
    // through the steps below.
    UT_String text = id;
    if (IsPlainName(name)) {
        // Both folders are searched for the override before the regular table is touched, so an
        // override in the base folder beats a translated regular text.
        const std::optional<UT_String> overriding = Lookup(kOverridePrefix + name, id);
        if (overriding && overriding->compare_nocase(id) != 0)
            text = *overriding;
        else
            text = Lookup(name, id).value_or(id);
    }
    // Applies to an id used as its own text too, and "&&" loses both characters. Running before
    // the macros leaves any "&" that an expansion brings in.
    text.erase(std::remove(text.begin(), text.end(), u'&'), text.end());
    if (const UT_Config* config = UT_Config::Instance())
        return config->ReplaceMacros(text);
    return text;
}

UT_String UT_LoadString(std::string_view idAndTable)
{
    // Without a NUL, end is npos: the whole view becomes the id and the table stays empty, which
    // selects the default table. Anything after a second NUL is ignored.
    const std::size_t end = idAndTable.find('\0');
    const std::string id(idAndTable.substr(0, end));
    std::string table;
    if (end != std::string_view::npos) {
        const std::string_view rest = idAndTable.substr(end + 1);
        table = std::string(rest.substr(0, rest.find('\0')));
    }
    return UT_LoadString(UT_String(id.c_str()), table.c_str());
}

UT_String UT_LoadString(const char* idAndTable)
{
    if (!idAndTable)
        return UT_String();
    const std::size_t idLength = std::strlen(idAndTable);
    const std::size_t tableLength = std::strlen(idAndTable + idLength + 1);
    // The view spans the id, the separating NUL and the table name without its final NUL: "AB\0T"
    // gives 2 + 1 + 1 = 4 bytes.
    return UT_LoadString(std::string_view(idAndTable, idLength + 1 + tableLength));
}
