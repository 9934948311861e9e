#pragma once

#include "UT_Config.h"
#include "UT_ConfigKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <cstdlib>
#include <filesystem>

namespace sutest {

// A product of version 2.0 named "Pellar".
class VersionConfig : public UT_Config
{
public:
    UT_String BuildProductName() const override { return UT_String(u"Pellar"); }
    UT_String BuildProductNameText() const override { return UT_String(u"Pellar"); }
    UT_String GetVersionText() const override { return UT_String(u"2.0"); }
    UT_String BuildRegistryHeader() const override { return UT_String(); }
    UT_String Build_DD_MineType() const override { return UT_String(); }

protected:
    void OverwriteConfigs() override { CheckConfigs(); }
};

// With the product's names for the resources these dialogs use: projects
// end in ".plp", the guide is "help/full/help.html".
class ResourceConfig : public VersionConfig
{
protected:
    void OverwriteConfigs() override
    {
        SetConfig(UT_ConfigKey::kProjectExtension, UT_String(u"plp"));
        SetConfig(UT_ConfigKey::kAppIconSmall, UT_String(u"AppIconPng_small.png"));
        SetConfig(UT_ConfigKey::kFullHelpPage, UT_String(u"help/full/help.html"));
        CheckConfigs();
    }
};

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

inline void WriteImage(const QString& path, int width, int height)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    image.save(path);
}

// A resources folder of the test's own in `root` ("Resources", with the
// tutorials folder "Tutorials" beside it) holding the program's string
// tables, used from now on.
inline QString UsePrivateResources(const std::filesystem::path& root)
{
    const QString resources = QString::fromStdString((root / "Resources").string());
    QDir().mkpath(resources);
    QDir().mkpath(QString::fromStdString((root / "Tutorials").string()));
    std::filesystem::copy(PELLAR_SU_SOURCE_RESOURCES "/Strings", root / "Resources" / "Strings",
        std::filesystem::copy_options::recursive);
    setenv("PELLAR_RESOURCES", resources.toUtf8().constData(), 1);
    return resources;
}

} // namespace sutest
