/*
 * Gives the panel tests a small live project, a window for one panel and helpers that act on it as
 * a user would. The constructor builds the scene and registers the form classes; Host then selects
 * a level through the global cell iterator, loads a form and shows the panel. Input goes through
 * Type, Click and Handle, and results are read back through the effect accessors and the undo
 * manager. Global state such as the preferences, the current project pointer and the selection is
 * shared with the panels, so only one fixture can be alive at a time.
 */
#pragma once

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetUpdateData.h"
#include "AS_EffectLevel.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CInterpolation.h"
#include "FXUI_PanelSupport.h"
#include "FX_ColorTransform.h"
#include "FX_DropShadow.h"
#include "GUT_TestApp.h"
#include "PR_Preferences.h"
#include "SPO_SettingsMgr.h"
#include "UI_WidgetFactory.h"
#include "UT_MessageHandler.h"
#include "UT_UndoRedoManager.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

// Every effect notice.
class FXUI_NoticeCounter : public AS_DopeSheetObserverInterface
{
public:
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override
    {
        // The comparison adds 1 for an effect notice and 0 for others. Tests may zero the counter
        // to measure one action.
        m_effectNotices += data.m_category == AS_DopeSheetUpdateData::kEffectCategory;
    }
    int m_effectNotices = 0;
};

// A project whose current scene holds a colour-transform effect level from
// frame 2 (20 frames, every channel keyed at 0, 5 and 19) and a drop-shadow
// effect level, with a window that hosts one panel on its form as a host
// would: loaded by class name, FinishCreate, then Refresh.
class FXUI_World : public ::testing::Test
{
protected:
    static constexpr int32_t kScene = 1;
    static constexpr int32_t kTransform = 2004;
    static constexpr int32_t kShadow = 2005;
    static constexpr int kStart = 2;

    FXUI_World()
        : m_settings(&m_set)
        , m_handlerSetter(&m_messages)
    {
        // Qt needs an application object before the first widget is made.
        guttest::Application();
        setenv("PELLAR_RESOURCES", FXUI_SOURCE_RESOURCES, 1);
        PR_Preferences& prefs = PR_Preferences::GetInstance();
        prefs.m_coordinateUnit = 2;
        prefs.m_showUnits = false;
        // Must precede LoadForm, which creates the panels by class name.
        FXUI_PanelSupport::RegisterFormClasses();
        auto* scene = new CDopeSheetObj;
        scene->Initialize(kScene, UT_String("Scene"), m_set.GetMainPaletteList());
        m_set.AddDopeSheet(scene, -1);
        auto* transform = AS_EffectLevel::BuildLevel(UT_String("Colour"), kTransform, new FX_ColorTransform);
        transform->SetStartFrame(kStart);
        scene->AddLevel(transform);
        auto* shadow = new FX_DropShadow;
        shadow->m_opacity = 0.5f;
        scene->AddLevel(AS_EffectLevel::BuildLevel(UT_String("Shadow"), kShadow, shadow));
        m_set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        m_set.GetDopeSheetNotifProxy().AddObserver(&m_notices);
        CAnimationSetObj::s_pAS = &m_set;
        // Curve goes through the current scene, so this waits until the scene is set. Writing the
        // points directly leaves the undo history empty, which the depth checks count on.
        for (int channel = 0; channel < FX_ColorTransform::kChannelCount; ++channel)
            Curve(channel).AddPoint(true, false, 5, channel < 4 ? 1.5 : 100.0, false);
    }
    ~FXUI_World() override
    {
        // The panel goes first, while the project it edits still exists. The observer and the
        // global pointer are then withdrawn before the members they refer to are destroyed.
        m_window.reset();
        m_set.GetDopeSheetNotifProxy().RemoveObserver(&m_notices);
        CAnimationSetObj::s_pAS = nullptr;
        unsetenv("PELLAR_RESOURCES");
    }

    // The id must belong to an effect level of the current scene; there is no null check. In the
    // accessors below, an effect of another type makes the cast throw std::bad_cast.
    AS_EffectLevel& Level(int32_t id) { return *m_set.GetCurrentDopeSheet()->GetLevelPtr(id)->AsEffectLevel(); }
    FX_ColorTransform& Transform() { return dynamic_cast<FX_ColorTransform&>(*Level(kTransform).GetEffect()); }
    FX_DropShadow& Shadow() { return dynamic_cast<FX_DropShadow&>(*Level(kShadow).GetEffect()); }
    CInterpolation& Curve(int channel) { return *Transform().GetFunction(FX_ColorTransform::Channel(channel)); }
    UT_UndoRedoManager& Undo() { return *m_set.GetUndoRedoManager(); }

    void Select(int32_t id, int frame)
    {
        AS_CellIterator& global = AS_GlobalCellIteratorObservable();
        global.SetSelection(&Level(id));
        global.SetCurrentFrame(frame);
    }

    // The panel of the form, shown in an active window, after selecting the
    // level at the frame.
    template <class Panel> Panel* Host(const char* form, int32_t level, int frame)
    {
        // Selected before the panel exists, so its first Refresh already finds the level.
        Select(level, frame);
        // Assigning a new window destroys the one before it with its panel; pointers from an
        // earlier Host call are then dead.
        m_window = std::make_unique<QWidget>();
        QString error;
        QWidget* loaded = UI_WidgetFactory::LoadForm(
            QStringLiteral(FXUI_SOURCE_RESOURCES "/forms/") + QString::fromLatin1(form), m_window.get(), error);
        // Null both when loading fails and when the form's root is of another class. The
        // expectation is not fatal, so the caller must check the result.
        auto* panel = qobject_cast<Panel*>(loaded);
        EXPECT_TRUE(panel) << error.toStdString();
        if (!panel)
            return nullptr;
        (new QVBoxLayout(m_window.get()))->addWidget(panel);
        panel->SetAnimationSet(&m_set);
        panel->FinishCreate();
        panel->Refresh();
        EXPECT_TRUE(guttest::ShowActive(*m_window));
        return panel;
    }

    // Searches all descendants by object name and type, and gives null when none fits; Text needs
    // the edit to exist.
    template <class W> W* Child(const char* name) const { return m_window->findChild<W*>(QString::fromLatin1(name)); }
    QLineEdit* Edit(const char* name) const { return Child<QLineEdit>(name); }
    std::string Text(const char* name) const { return Edit(name)->text().toStdString(); }

    // Types over the selected text key by key, so the field's validator takes part, unlike with
    // setText. With tabAway a focus loss follows the Return, and both can commit.
    static void Type(QLineEdit* edit, const char* text, bool tabAway = false)
    {
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(text));
        QTest::keyClick(edit, Qt::Key_Return);
        if (tabAway)
            QTest::keyClick(edit, Qt::Key_Tab);
    }
    static void Click(QAbstractButton* button)
    {
        // Clicks near the left edge, where a check box has its indicator; the centre of a wide one
        // may miss its clickable part.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }
    static QPoint Handle(QSlider* slider)
    {
        // Filled by hand because QSlider's own initStyleOption is protected. The result is in the
        // slider's coordinates, ready for mouse events.
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        option.singleStep = slider->singleStep();
        option.pageStep = slider->pageStep();
        option.subControls = QStyle::SC_All;
        return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
    }

    // Counts by undoing to the bottom and redoing as many steps, so the project ends in the state
    // it started from.
    int UndoDepth()
    {
        int depth = 0;
        while (Undo().Undo())
            ++depth;
        for (int i = 0; i < depth; ++i)
            Undo().Redo();
        return depth;
    }
    std::string UndoLabel() { return Undo().GetUndoLabel().utf8(); }

    // The order matters: the settings take the project's address and the handler setter that of
    // the messages, so each must be declared after what it points to.
    CAnimationSetObj m_set;
    SPO_SettingsMgr m_settings;
    FXUI_NoticeCounter m_notices;
    guttest::RecordingHandler m_messages;
    UT_MsgHandlerSetter m_handlerSetter;
    std::unique_ptr<QWidget> m_window;
};
