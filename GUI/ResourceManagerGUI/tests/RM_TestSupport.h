/*
 * Gives resource tests an empty resources folder of their own and helpers that fill it with files,
 * images and skin descriptions. SetUp points the resources variable at the folder, so a derived
 * fixture has to call it before writing or loading anything. The helpers take paths relative to
 * that folder and create missing parent folders themselves.
 */
#pragma once

#include "GUT_TestApp.h"
#include "TestTempDir.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace rmtest {

using guttest::Application;

// A private resources folder that the program reads instead of the real one.
class ResourceTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Application();
        // The last part of the path matters: the skin tests expect shortened image paths to start
        // at "Resources".
        m_root = QString::fromStdString(m_temp.path().string()) + QStringLiteral("/Resources");
        QDir().mkpath(m_root);
        setenv("PELLAR_RESOURCES", m_root.toLocal8Bit().constData(), 1);
    }
    void TearDown() override { unsetenv("PELLAR_RESOURCES"); }

    QString Path(const QString& relative) const { return m_root + QLatin1Char('/') + relative; }

    // A failed assertion leaves only this helper, and the calling test goes on. The file is
    // closed, and so flushed, when the function returns.
    void Write(const QString& relative, const QByteArray& bytes) const
    {
        const QString path = Path(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Writes a square of one colour; the image format follows from the file name's extension.
    void WriteImage(const QString& relative, int size, QColor colour = Qt::red) const
    {
        QDir().mkpath(QFileInfo(Path(relative)).path());
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(Path(relative)));
    }

    // "info.xml" of a skin listing (lang, folder) pairs.
    void WriteSkin(const QString& folder, std::initializer_list<std::pair<const char*, const char*>> locals) const
    {
        // The folder name doubles as the localized name. The pair {"de", "German.lproj"} becomes
        // one "local" element with the language "de" and the folder "German.lproj".
        QByteArray xml = "<def-skin>";
        for (const auto& [lang, dir] : locals)
            xml += QByteArray("<local><lang value=\"") + lang + "\"/><folder value=\"" + dir + "\"/><localized value=\""
                + folder.toUtf8() + "\"/></local>";
        xml += "</def-skin>";
        Write(QStringLiteral("Styles/") + folder + QStringLiteral("/info.xml"), xml);
    }

    pellar::test::TestTempDir m_temp;
    QString m_root;
};

} // namespace rmtest
