#pragma once

#include "GUT_TestSupport.h"
#include "TestTempDir.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QWidget>

#include <cstdlib>

namespace widgetstest {

// A resources folder of the test's own: forms and string tables written by
// the test, found through PELLAR_RESOURCES.
class Resources
{
public:
    Resources() { setenv("PELLAR_RESOURCES", m_dir.path().c_str(), 1); }

    void Write(const QString& relative, const QByteArray& bytes) const
    {
        const QString path = Path(relative);
        QDir().mkpath(path.section(u'/', 0, -2));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    QString Path(const QString& relative) const
    {
        return QString::fromStdString(m_dir.path().string()) + QLatin1Char('/') + relative;
    }

private:
    pellar::test::TestTempDir m_dir;
};

// Saves a picture of `widget` for a person to look at when
// PELLAR_SCREENSHOT_DIR names a folder; tests never depend on it.
inline void Screenshot(QWidget& widget, const char* name)
{
    const char* folder = std::getenv("PELLAR_SCREENSHOT_DIR");
    if (folder && folder[0] != '\0')
        widget.grab().save(
            QString::fromUtf8(folder) + QLatin1Char('/') + QString::fromUtf8(name) + QStringLiteral(".png"));
}

} // namespace widgetstest
