/*
 * Swaps process-wide hooks for test doubles and puts them back. One guard object replaces the
 * framework instance and registers a product configuration; the other makes itself the answer of
 * the colour model's animation set provider. Each keeps the earlier pointer in its constructor and
 * restores it in its destructor, so guards of one kind have to end in reverse order of creation.
 */
#include "CM_TestSupport.h"

#include "UT_ConfigKeys.h"

namespace cmtest {

int NullShader::s_alive = 0;

namespace {

class TestConfig : public UT_Config
{
public:
    explicit TestConfig(bool allColours)
        : m_allColours(allColours)
    { }
    UT_String BuildProductName() const override { return UT_String(u"TestProduct"); }
    UT_String BuildProductNameText() const override { return UT_String(u"Test Product"); }
    UT_String GetVersionText() const override { return UT_String(u"1.0"); }
    UT_String BuildRegistryHeader() const override { return UT_String(u"Software\\Test\\"); }
    UT_String Build_DD_MineType() const override { return UT_String(u"application/test.dd"); }

protected:
    void OverwriteConfigs() override
    {
        SetConfig(UT_ConfigKey::kFullPalettes, m_allColours);
        CheckConfigs();
    }

private:
    bool m_allColours;
};

} // namespace

ColorEnvironment::ColorEnvironment(bool allColours)
    : m_previous(VS_Framework::m_pInst)
{
    VS_Framework::m_pInst = &m_framework;
    UT_Config::Register(new TestConfig(allColours));
}

ColorEnvironment::~ColorEnvironment()
{
    UT_Config::Register(nullptr);
    VS_Framework::m_pInst = m_previous;
}

} // namespace cmtest

namespace cmtest {

namespace {
// The provider is a plain function with no object to go with it, so it finds the live instance
// here.
FakeAnimationSet* s_current = nullptr;
CM_AnimationSetLink* Current()
{
    return s_current;
}
} // namespace

FakeAnimationSet::FakeAnimationSet()
    : m_previous(CM_SetAnimationSetProvider(&Current))
{
    s_current = this;
}

FakeAnimationSet::~FakeAnimationSet()
{
    s_current = nullptr;
    CM_SetAnimationSetProvider(m_previous);
}

void FakeAnimationSet::SendSceneNotice(CM_SceneNotice::Kind kind, int32_t id)
{
    CM_SceneNotice notice;
    notice.m_scene = id;
    notice.m_kind = kind;
    m_notices.UpdateAllObserver(nullptr, notice);
}

} // namespace cmtest
