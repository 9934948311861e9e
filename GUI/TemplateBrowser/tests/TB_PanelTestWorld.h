#pragma once

#include "TB_TestCatalog.h"

#include "GUT_TestApp.h"

#include "TB_CatalogRootNode.h"
#include "TB_TemplateMgr.h"
#include "TB_ZarvexTemplate.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tbpanel {

// The product's carousel: book covers, wrapping above three catalogues, the
// inset at (2, 2) sized 36 x 36.
class CarouselConfig : public UT_Config
{
public:
    UT_String BuildProductName() const override { return u"Pellar"; }
    UT_String BuildProductNameText() const override { return u"Pellar"; }
    UT_String GetVersionText() const override { return u"1.0"; }
    UT_String BuildRegistryHeader() const override { return u"Pellar"; }
    UT_String Build_DD_MineType() const override { return u"application/pellar.dd"; }

protected:
    void OverwriteConfigs() override
    {
        SetConfig(UT_ConfigKey::kCatalogueThumbnails, true);
        SetConfig(UT_ConfigKey::kCategoryScrollCentring, 3);
        SetConfig(UT_ConfigKey::kCataloguePreviewTop, 2);
        SetConfig(UT_ConfigKey::kCataloguePreviewLeft, 2);
        SetConfig(UT_ConfigKey::kCataloguePreviewHeight, 36);
        SetConfig(UT_ConfigKey::kCataloguePreviewWidth, 36);
        CheckConfigs();
    }
};

// A project, the carousel's configuration and catalogues opened in the
// template manager, each in a folder of its own below a temporary folder.
class PanelWorld : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { guttest::Application(); }
    PanelWorld() { UT_Config::Register(new CarouselConfig); }
    ~PanelWorld() override
    {
        TB_TemplateMgr::Clear();
        UT_Config::Register(nullptr);
    }

    // An open catalogue named `name` holding image items `images` and a
    // template item with a picture for each of `templates`.
    TB_CatalogRootNode* OpenCatalogue(
        const std::string& name, const std::vector<std::string>& images, const std::vector<std::string>& templates = {})
    {
        const std::filesystem::path folder = m_dir.path() / name;
        std::filesystem::create_directories(folder);
        auto* root = new TB_CatalogRootNode(UT_String(name.c_str()));
        TB_TemplateMgr::GetInstance()->InsertRootNode(root, tbtest::Spec(folder / (name + ".kvc")));
        for (const std::string& image : images)
            tbtest::AddImage(*root, (image + ".png").c_str());
        for (const std::string& item : templates) {
            auto* added = new TB_ZarvexTemplate(root, UT_String((item + ".kvt").c_str()), false);
            added->SetSavePath(UT_String((item + ".kvt").c_str()));
            root->AddChild(added);
            QImage picture(40, 20, QImage::Format_ARGB32);
            picture.fill(Qt::green);
            picture.save(QString::fromStdString((folder / (item + ".png")).string()));
        }
        return root;
    }

    pellar::test::TestTempDir m_dir;
    tbtest::CurrentProject m_project;
};

} // namespace tbpanel
