#pragma once

#include "GUT_CmdUI.h"
#include "GUT_NullTarget.h"
#include "UT_MessageHandler.h"

#include <QApplication>
#include <QWidget>

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace guttest {

// The one widget application of the test program, kept to its end, with
// the focus followed for the chain of command.
inline QApplication* Application()
{
    static int argc = 1;
    static char name[] = "pellar_gui_tests";
    static char* argv[] = {name, nullptr};
    // Other tests of the program may have made the application first.
    static QApplication* s_application = [] {
        auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (!application)
            application = new QApplication(argc, argv);
        GUT_NullTarget::Init();
        return application;
    }();
    return s_application;
}

// Keeps every message instead of showing it.
class RecordingHandler : public UT_MessageHandler
{
public:
    int HandleMessage(MessageType, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
        const UT_String&) override
    {
        m_texts.push_back(text.utf8());
        return 1;
    }
    std::vector<std::string> m_texts;
};

// A fresh start for every test: no document, no focus widget.
class GuiTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Application(); }
    void SetUp() override
    {
        GUT_NullTarget::SetActiveDocument(nullptr);
        FocusSniffer::s_focusWidget = nullptr;
    }
    void TearDown() override { GUT_NullTarget::SetActiveDocument(nullptr); }
};

// A window that shows and takes the keyboard focus as a user's would.
inline bool ShowActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    for (int i = 0; i < 50 && QApplication::activeWindow() != &window; ++i)
        QApplication::processEvents();
    return QApplication::activeWindow() == &window;
}

} // namespace guttest
