#include "UserSettings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLockFile>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QString>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace UserSettings {
namespace {

constexpr QLatin1String kProductFolder("/Pellar");
constexpr QLatin1String kFileName("/preferences.json");
// A settings document is a few kilobytes; anything far larger is not ours.
constexpr qint64 kMaxDocumentBytes = 16 * 1024 * 1024;
constexpr qsizetype kMaxSavableIDBytes = 64 * 1024;
constexpr int kLockWaitMs = 5000;

QString UserFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + kProductFolder;
}

QString MachineFolder()
{
    const char* base = std::getenv("PELLAR_MACHINE_CONFIG_DIR");
    return QString::fromLocal8Bit(base && *base ? base : "/etc/xdg") + kProductFolder;
}

QString DocumentPath(hKey scope)
{
    return (scope == kMachineScope ? MachineFolder() : UserFolder()) + kFileName;
}

// The document of one scope; a missing, unreadable or broken file is an
// empty document. `broken` tells whether a file was there but not usable.
QJsonObject ReadDocument(const QString& path, bool* broken = nullptr)
{
    if (broken)
        *broken = false;
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        if (broken)
            *broken = true;
        return {};
    }
    // Read in pieces up to the limit: the size a special file reports says
    // nothing of how much it delivers.
    QByteArray bytes;
    char buffer[16 * 1024];
    for (qint64 n; (n = file.read(buffer, sizeof buffer)) > 0;) {
        if (bytes.size() + n > kMaxDocumentBytes) {
            if (broken)
                *broken = true;
            return {};
        }
        bytes.append(buffer, n);
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        if (broken)
            *broken = true;
        return {};
    }
    return document.object();
}

// What tells one version of a file from the next: a writer that replaces
// the file gives it a new inode, one that rewrites it in place a new time or
// size.
struct FileIdentity
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};

    static FileIdentity Of(const QString& path)
    {
        FileIdentity id;
        struct stat st;
        if (stat(QFile::encodeName(path).constData(), &st) != 0)
            return id;
        id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
        id.size = st.st_size;
        id.modified = st.st_mtim;
        return id;
    }

    bool operator==(const FileIdentity& o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size
            && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

// A look-up reads many keys; parsing the whole file for each one made a
// large file cost seconds. Each scope's document is parsed once and read
// again only when its file changed.
const QJsonObject& CachedDocument(const QString& path)
{
    struct Entry
    {
        QString path;
        FileIdentity identity;
        QJsonObject document;
    };
    static Entry s_entries[2];
    Entry& entry = s_entries[path == DocumentPath(kMachineScope) ? 1 : 0];
    const FileIdentity identity = FileIdentity::Of(path);
    if (entry.path != path || !(entry.identity == identity) || !identity.exists) {
        entry.path = path;
        entry.identity = identity;
        entry.document = identity.exists ? ReadDocument(path) : QJsonObject();
    }
    return entry.document;
}

// The section's top-level value as the user sees it: the user's own, else
// the machine's.
QJsonValue FetchSection(const QString& section)
{
    const QJsonValue user = CachedDocument(DocumentPath(kUserScope)).value(section);
    if (!user.isUndefined())
        return user;
    return CachedDocument(DocumentPath(kMachineScope)).value(section);
}

QJsonValue Fetch(const UT_String& section, const UT_String& key)
{
    const QJsonValue value = FetchSection(section.ToQString());
    if (key.empty())
        return value;
    if (!value.isObject())
        return QJsonValue(QJsonValue::Undefined);
    return value.toObject().value(key.ToQString());
}

bool MakeFolder(const QString& folder, hKey scope)
{
    if (QFileInfo(folder).isDir())
        return true;
    if (!QDir().mkpath(folder))
        return false;
    // The user's settings name their files and folders: keep them private.
    if (scope == kUserScope)
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

bool WriteDocument(const QString& path, const QJsonObject& document, hKey scope)
{
    const bool existed = QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = QJsonDocument(document).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return false;
    if (!existed && scope == kUserScope)
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

// Reads, changes and writes one scope's document under a lock shared with
// other instances, so that concurrent writers do not lose each other's keys.
bool UpdateDocument(hKey scope, const std::function<void(QJsonObject&)>& change)
{
    const QString folder = scope == kMachineScope ? MachineFolder() : UserFolder();
    if (!MakeFolder(folder, scope))
        return false;
    const QString path = folder + kFileName;
    QLockFile lock(path + QLatin1String(".lock"));
    if (!lock.tryLock(kLockWaitMs))
        return false;
    bool broken = false;
    QJsonObject document = ReadDocument(path, &broken);
    // A document that cannot be read is kept aside rather than overwritten,
    // so hand edits that went wrong can be recovered.
    if (broken) {
        const QString aside = path + QLatin1String(".bad");
        QFile::remove(aside);
        QFile::rename(path, aside);
    }
    change(document);
    return WriteDocument(path, document, scope);
}

// Whether the scope's document already holds exactly `value` there.
bool Holds(hKey scope, const QString& section, const QString& key, const QJsonValue& value)
{
    const QJsonValue stored = CachedDocument(DocumentPath(scope)).value(section);
    if (key.isEmpty())
        return stored == value;
    return stored.isObject() && stored.toObject().value(key) == value;
}

using UserSettingsValues = std::vector<std::pair<QString, QJsonValue>>;

// Stores each value under the section and its key in the chosen scope, in
// order, through one synced write. A machine-scope write that cannot be made
// lands in the user's settings, where later reads of either scope find it
// first.
void WriteAll(hKey scope, const UT_String& section, const UserSettingsValues& values)
{
    const hKey chosen = (scope == kMachineScope && CanAccessToSystemPref()) ? kMachineScope : kUserScope;
    const QString sectionName = section.ToQString();
    // Values the document already holds are not written again: the program
    // stores every preference when it ends, and each write is a synced file.
    // A key given more than once ends with its last value.
    bool held = true;
    QSet<QString> later;
    for (auto entry = values.rbegin(); held && entry != values.rend(); ++entry) {
        if (!later.contains(entry->first))
            held = Holds(chosen, sectionName, entry->first, entry->second);
        later.insert(entry->first);
    }
    if (held)
        return;
    const auto change = [&](hKey target) {
        return [&, target](QJsonObject& document) {
            for (const auto& entry : values) {
                if (entry.first.isEmpty()) {
                    document.insert(sectionName, entry.second);
                    continue;
                }
                QJsonValue current = document.value(sectionName);
                // The user sees the machine's dictionary while having none
                // of their own; a write starts from it.
                if (current.isUndefined() && target == kUserScope)
                    current = CachedDocument(DocumentPath(kMachineScope)).value(sectionName);
                QJsonObject dictionary = current.isObject() ? current.toObject() : QJsonObject();
                dictionary.insert(entry.first, entry.second);
                document.insert(sectionName, dictionary);
            }
        };
    };
    if (UpdateDocument(chosen, change(chosen)) || chosen == kUserScope)
        return;
    UpdateDocument(kUserScope, change(kUserScope));
}

void Write(hKey scope, const UT_String& section, const UT_String& key, const QJsonValue& value)
{
    WriteAll(scope, section, {{key.ToQString(), value}});
}

bool ToInt32(const QJsonValue& value, int32_t& out)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d || d < std::numeric_limits<int32_t>::min()
        || d > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<int32_t>(d);
    return true;
}

// A path is stored as a data block: an object whose "data" member holds the
// base64 of the reference bytes.
bool ToDataBlock(const QJsonValue& value, QByteArray& out)
{
    if (!value.isObject())
        return false;
    const QJsonValue data = value.toObject().value(QStringLiteral("data"));
    if (!data.isString())
        return false;
    const auto decoded
        = QByteArray::fromBase64Encoding(data.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    out = *decoded;
    return true;
}

int HexDigit(char16_t unit)
{
    if (unit < u':')
        return int(unit) - int(u'0');
    if (unit >= u'a' && unit <= u'z')
        unit = char16_t(unit - (u'a' - u'A'));
    return int(unit) - 55;
}

} // namespace

std::string PL_EncodeHex(const std::string& bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text += kDigits[b >> 4];
        text += kDigits[b & 0xF];
    }
    return text;
}

std::string PL_DecodeHex(const UT_String& text)
{
    std::string bytes;
    bytes.reserve(text.size() / 2);
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes += static_cast<char>(static_cast<unsigned>(HexDigit(text[i]) * 16 + HexDigit(text[i + 1])) & 0xFFu);
    return bytes;
}

int32_t PL_ReadUserSetting(hKey, const UT_String&, const UT_String& section, const UT_String& key, int32_t defaultValue)
{
    int32_t value = 0;
    return ToInt32(Fetch(section, key), value) ? value : defaultValue;
}

UT_String PL_ReadUserSetting(
    hKey, const UT_String&, const UT_String& section, const UT_String& key, const UT_String& defaultValue)
{
    const QJsonValue value = Fetch(section, key);
    return value.isString() ? UT_String(value.toString()) : defaultValue;
}

PL_FileSpec PL_ReadUserPathSetting(
    hKey, const UT_String&, const UT_String& section, const UT_String& key, const PL_FileSpec& defaultValue)
{
    QByteArray bytes;
    if (!ToDataBlock(Fetch(section, key), bytes) || bytes.size() > kMaxSavableIDBytes)
        return defaultValue;
    PL_FileSpec::SavableID id;
    id.assign(bytes.constData(), static_cast<uint32_t>(bytes.size()));
    PL_FileSpec path;
    const int result = path.IFileSpec(id, nullptr);
    if (result == -1)
        return defaultValue;
    return result == 0 ? path : PL_FileSpec();
}

std::string PL_ReadUserBinarySetting(
    hKey, const UT_String&, const UT_String& section, const UT_String& key, const std::string& defaultValue)
{
    const QJsonValue value = Fetch(section, key);
    return value.isString() ? PL_DecodeHex(UT_String(value.toString())) : defaultValue;
}

bool PL_WriteUserSetting(hKey scope, const UT_String&, const UT_String& section, const UT_String& key, int32_t value)
{
    Write(scope, section, key, QJsonValue(value));
    return true;
}

bool PL_WriteUserSetting(
    hKey scope, const UT_String&, const UT_String& section, const UT_String& key, const UT_String& value)
{
    Write(scope, section, key, QJsonValue(value.ToQString()));
    return true;
}

bool PL_WriteUserSettings(
    hKey scope, const UT_String&, const UT_String& section, const std::vector<std::pair<UT_String, UT_String>>& values)
{
    UserSettingsValues converted;
    converted.reserve(values.size());
    for (const auto& entry : values)
        converted.emplace_back(entry.first.ToQString(), QJsonValue(entry.second.ToQString()));
    WriteAll(scope, section, converted);
    return true;
}

bool PL_WriteUserPathSetting(
    hKey scope, const UT_String&, const UT_String& section, const UT_String& key, const PL_FileSpec& value)
{
    PL_FileSpec::SavableID id;
    if (value.GetSavableID(id, nullptr) != 0)
        return true;
    const QByteArray bytes(reinterpret_cast<const char*>(id.data()), qsizetype(id.length()));
    QJsonObject block;
    block.insert(QStringLiteral("data"), QString::fromLatin1(bytes.toBase64()));
    Write(scope, section, key, block);
    return true;
}

bool PL_WriteUserBinarySetting(
    hKey scope, const UT_String&, const UT_String& section, const UT_String& key, const std::string& bytes)
{
    Write(scope, section, key, QJsonValue(QString::fromLatin1(PL_EncodeHex(bytes).c_str())));
    return true;
}

void PL_DeleteUserSetting(hKey, const UT_String&, const UT_String& section, const UT_String& key)
{
    const QString sectionName = section.ToQString();
    const QString keyName = key.ToQString();
    if (sectionName.isEmpty()) {
        UpdateDocument(kUserScope, [](QJsonObject& document) { document = QJsonObject(); });
        return;
    }
    if (keyName.isEmpty()) {
        UpdateDocument(kUserScope, [&](QJsonObject& document) { document.remove(sectionName); });
        return;
    }
    const QJsonValue current = FetchSection(sectionName);
    if (!current.isObject())
        return;
    UpdateDocument(kUserScope, [&](QJsonObject& document) {
        QJsonValue seen = document.value(sectionName);
        if (seen.isUndefined())
            seen = current;
        if (!seen.isObject())
            return;
        QJsonObject dictionary = seen.toObject();
        dictionary.remove(keyName);
        document.insert(sectionName, dictionary);
    });
}

} // namespace UserSettings

bool CanAccessToSystemPref()
{
    QString folder = UserSettings::MachineFolder();
    // A folder not made yet can be made when its parent is writable.
    if (!QFileInfo::exists(folder))
        folder = QFileInfo(folder).absolutePath();
    const QByteArray path = QFile::encodeName(folder);
    return QFileInfo(folder).isDir() && access(path.constData(), W_OK | X_OK) == 0;
}
