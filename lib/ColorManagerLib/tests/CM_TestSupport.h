#pragma once

#include "UT_Config.h"
#include "VS_Framework.h"
#include "VS_GradientShader.h"
#include "VS_TextureShader.h"

#include <memory>

namespace cmtest {

// Shaders that draw nothing; counted so tests see the cache at work.
class NullShader : public VS_TextureShader
{
public:
    NullShader()
        : VS_TextureShader(nullptr)
    {
        ++s_alive;
    }
    ~NullShader() override { --s_alive; }
    void SetTile(bool tile) override { m_tile = tile; }

    bool m_tile = true;
    static int s_alive;
};

class NullGradient : public VS_GradientShader
{
public:
    NullGradient()
        : VS_GradientShader(nullptr)
    {
        ++NullShader::s_alive;
    }
    ~NullGradient() override { --NullShader::s_alive; }
};

class NullFramework : public VS_Framework
{
public:
    VS_Canvas* CreateCanvas() override { return nullptr; }
    VS_Canvas* CreateBitmapCanvas() override { return nullptr; }
    void DestroyCanvas(VS_Canvas*) override { }
    VS_GradientShader* CreateGradientShader(CM_Color*) override { return new NullGradient; }
    VS_TextureShader* CreateTextureShader(const BM_Bitmap*) override { return new NullShader; }
};

// Installs a null framework and a product configuration with boolean key
// 11 as asked, for the lifetime of the object.
class ColorEnvironment
{
public:
    explicit ColorEnvironment(bool allColours = false);
    ~ColorEnvironment();

private:
    NullFramework m_framework;
    VS_Framework* m_previous;
};

} // namespace cmtest

#include "CM_AnimationSetLink.h"
#include "CM_PaletteListData.h"
#include "CM_SceneNotice.h"
#include "OB_Observable.h"
#include "UT_UndoRedoManager.h"

#include <map>
#include <vector>

namespace cmtest {

// A current animation set for the colour model: a real undo manager, scene
// notices and scenes known by id. Installed for the object's lifetime.
class FakeAnimationSet : public CM_AnimationSetLink
{
public:
    FakeAnimationSet();
    ~FakeAnimationSet();

    UT_UndoRedoManager* GetUndoRedoManager() override { return &m_undo; }
    void AddSceneObserver(CM_SceneObserverInterface* observer) override { m_notices.AddObserver(observer); }
    void RemoveSceneObserver(CM_SceneObserverInterface* observer) override { m_notices.RemoveObserver(observer); }
    void RestoreScene(const AS_DopeSheetId& scene) override { m_restored.push_back(scene); }

    // Sends the scene notice of `kind` for scene `id`.
    void SendSceneNotice(CM_SceneNotice::Kind kind, int32_t id);

    UT_UndoRedoManager m_undo;
    std::vector<int32_t> m_restored;

private:
    OB_Observable<CM_SceneObserverInterface, CM_SceneNotice, &CM_SceneObserverInterface::OnSceneNotice> m_notices;
    CM_AnimationSetProvider m_previous;
};

// Records the palette list's notices.
class NoticeRecorder : public CM_PaletteListObserverInterface
{
public:
    struct Notice
    {
        int kind;
        CM_ColorId_t paletteId;
        CM_ColorId_t colorId;
    };
    void OnUpdatePaletteList(const CM_PaletteListData& data) override
    {
        m_notices.push_back({data.m_kind, data.m_paletteId, data.m_colorId});
    }
    std::vector<int> Kinds() const
    {
        std::vector<int> kinds;
        for (const Notice& n : m_notices)
            kinds.push_back(n.kind);
        return kinds;
    }

    std::vector<Notice> m_notices;
};

} // namespace cmtest
