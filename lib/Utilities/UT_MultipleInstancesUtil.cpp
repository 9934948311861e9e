/*
 * Marks this process as running through a locked file in the product's temporary folder and
 * detects others by probing the locks on theirs. The first Instance() call creates the object,
 * whose constructor opens the file and, when a QCoreApplication exists, starts a timer that
 * refreshes the heartbeat. The descriptor m_fd carries the lock, so it stays open between
 * heartbeats; -1 means there is no file. Destruction of the application object leads to
 * OnAppClosing, which deletes the registry.
 */
#include "UT_MultipleInstancesUtil.h"

#include "UT_ConfigKeys.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QIODevice>
#include <QObject>
#include <QTimer>
#include <QUuid>

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

UT_MultipleInstancesUtil* g_instance = nullptr;

constexpr char16_t kSuffix[] = u".ins";

std::string Bytes(const UT_String& path)
{
    return path.utf8();
}

// The heartbeat time in the toolkit's data-stream form.
QByteArray HeartbeatBytes()
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    stream << QDateTime::currentDateTime();
    return bytes;
}

// Replaces the content through the open descriptor, which keeps the lock. pwrite takes an explicit
// offset, so the file position does not matter, and a short write continues at `done`.
bool WriteAll(int fd, const QByteArray& bytes)
{
    if (ftruncate(fd, 0) != 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = pwrite(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

UT_String UT_ProductTempFolder()
{
    if (const UT_Config* config = UT_Config::Instance()) {
        UT_String folder = config->GetConfig(UT_ConfigKey::kPrivateTempFolder);
        if (!folder.empty()) {
            if (folder.back() != u'/')
                folder += u'/';
            return folder;
        }
    }
    return UT_PrivateTempFolder(UT_String(u"Pellar"));
}

UT_MultipleInstancesUtil* UT_MultipleInstancesUtil::Instance()
{
    if (!g_instance)
        g_instance = new UT_MultipleInstancesUtil;
    return g_instance;
}

UT_String UT_MultipleInstancesUtil::GetRegistryFolder()
{
    return UT_ProductTempFolder();
}

UT_MultipleInstancesUtil::UT_MultipleInstancesUtil()
    : m_instanceId(QUuid::createUuid().toString(QUuid::WithBraces))
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // Context object of both connections: once it goes with the registry, neither lambda can
        // be called any more, and the timer goes too.
        m_receiver = std::make_unique<QObject>();
        QObject::connect(app, &QObject::destroyed, m_receiver.get(), [] {
            if (g_instance)
                g_instance->OnAppClosing();
        });
        m_timer = new QTimer(m_receiver.get());
        m_timer->setSingleShot(false);
        m_timer->setInterval(kHeartbeatMilliseconds);
        QObject::connect(m_timer, &QTimer::timeout, m_receiver.get(), [this] { LogMyInstance(); });
        m_timer->start();
    }
    LogMyInstance();
}

UT_MultipleInstancesUtil::~UT_MultipleInstancesUtil()
{
    CloseInstanceFile();
}

UT_String UT_MultipleInstancesUtil::GetInstanceFilePath() const
{
    return m_fd >= 0 ? m_path : UT_String();
}

void UT_MultipleInstancesUtil::OpenInstanceFile() const
{
    const UT_String folder = GetRegistryFolder();
    const UT_String path = folder + m_instanceId + UT_String(kSuffix);
    // Made under a name no other instance looks at and locked before it
    // takes its final name, so nobody can find it unlocked and judge it stale.
    const std::string staging = Bytes(folder + m_instanceId + UT_String(u".new"));
    const int fd = open(staging.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // flock belongs to the open file, not to its name, so the lock survives the rename. On failure
    // m_fd stays -1 and the next heartbeat tries again.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !WriteAll(fd, HeartbeatBytes())
        || rename(staging.c_str(), Bytes(path).c_str()) != 0) {
        unlink(staging.c_str());
        close(fd);
        return;
    }
    m_fd = fd;
    m_path = path;
}

void UT_MultipleInstancesUtil::CloseInstanceFile() const
{
    if (m_fd < 0)
        return;
    // Unlinked before the descriptor is closed, so the name is gone before the lock is released.
    unlink(Bytes(m_path).c_str());
    close(m_fd);
    m_fd = -1;
    m_path.clear();
}

void UT_MultipleInstancesUtil::LogMyInstance() const
{
    if (m_fd >= 0) {
        struct stat st;
        // Removed by somebody (or its folder with it): make it anew.
        if (fstat(m_fd, &st) != 0 || st.st_nlink == 0)
            CloseInstanceFile();
    }
    if (m_fd < 0) {
        OpenInstanceFile();
        return;
    }
    WriteAll(m_fd, HeartbeatBytes());
}

bool UT_MultipleInstancesUtil::IsThereOtherInstance() const
{
    const QDir folder(GetRegistryFolder().ToQString());
    const QStringList names = folder.entryList(QStringList {QStringLiteral("*.ins")},
        QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        // Our own file must be skipped: a second open counts as a separate lock holder, so the
        // probe below would be refused and we would take ourselves for another instance.
        if (UT_String(name.section(QLatin1Char('.'), 0, 0)) == m_instanceId)
            continue;
        const std::string path = Bytes(UT_String(folder.filePath(name)));
        // O_NONBLOCK keeps a pipe of that name from stalling the open, and O_NOFOLLOW refuses a
        // symbolic link.
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) {
            // A shared lock is refused while an instance holds its exclusive one, yet two
            // instances probing the same file do not block each other.
            const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            if (held) {
                close(fd);
                return true;
            }
            // Nobody holds it: its instance has ended. Removed while we hold
            // the lock, so a file being born (locked first) is never taken.
            unlink(path.c_str());
            close(fd);
        } else {
            unlink(path.c_str());
        }
    }
    return false;
}

void UT_MultipleInstancesUtil::OnAppClosing()
{
    // Cleared before the deletion, so Instance() cannot hand out the dying object; a later call
    // would make a new registry.
    if (g_instance == this)
        g_instance = nullptr;
    delete this;
}
