#pragma once

#include "SPC_TestWorld.h"

#include "GUT_TestApp.h"
#include "PR_Preferences.h"
#include "SUI_TabSupport.h"
#include "UI_WidgetFactory.h"
#include "UT_MessageHandler.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

// The scene-planning test project with a window that hosts one tab on its
// form as a host would: loaded by class name, FinishCreate, then Refresh.
class SUI_TabWorld : public SPC_TestWorld
{
protected:
    SUI_TabWorld()
        : m_handlerSetter(&m_messages)
    {
        guttest::Application();
        setenv("PELLAR_RESOURCES", SUI_SOURCE_RESOURCES, 1);
        PR_Preferences& prefs = PR_Preferences::GetInstance();
        prefs.m_coordinateUnit = 2;
        prefs.m_angleUnit = 0;
        prefs.m_showUnits = false;
        SUI_TabSupport::RegisterFormClasses();
    }
    ~SUI_TabWorld() override
    {
        m_window.reset();
        unsetenv("PELLAR_RESOURCES");
    }

    // The tab of the form, shown in an active window, after selecting the
    // level.
    template <class Tab> Tab* Host(const char* form, int32_t level)
    {
        Select(level, 0);
        m_window = std::make_unique<QWidget>();
        QString error;
        QWidget* loaded = UI_WidgetFactory::LoadForm(
            QStringLiteral(SUI_SOURCE_RESOURCES "/forms/") + QString::fromLatin1(form), m_window.get(), error);
        auto* tab = qobject_cast<Tab*>(loaded);
        EXPECT_TRUE(tab) << error.toStdString();
        if (!tab)
            return nullptr;
        (new QVBoxLayout(m_window.get()))->addWidget(tab);
        tab->SetAnimationSet(&m_set);
        tab->FinishCreate();
        tab->Refresh();
        EXPECT_TRUE(guttest::ShowActive(*m_window));
        return tab;
    }

    QLineEdit* Edit(const char* name) const { return m_window->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    template <class W> W* Child(const char* name) const { return m_window->findChild<W*>(QString::fromLatin1(name)); }
    std::string Text(const char* name) const { return Edit(name)->text().toStdString(); }

    // Clicks into the field, replaces its text by typing, and ends with Return
    // (and a Tab away when asked).
    static void Type(QLineEdit* edit, const char* text, bool tabAway = false)
    {
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(text));
        QTest::keyClick(edit, Qt::Key_Return);
        if (tabAway)
            QTest::keyClick(edit, Qt::Key_Tab);
    }

    // A click on the button's indicator, which a check box or radio button
    // takes wherever its text ends.
    static void Click(QAbstractButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }

    // The entries of the undo history, which is left as it was.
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

    // World units per east-west field and per front-back field.
    static double FieldEW() { return double(5000.0f / 24.0f); }
    static double FieldFB() { return 2500.0 / std::tan(0.261903) / 12.0; }

    guttest::RecordingHandler m_messages;
    UT_MsgHandlerSetter m_handlerSetter;
    std::unique_ptr<QWidget> m_window;
};
