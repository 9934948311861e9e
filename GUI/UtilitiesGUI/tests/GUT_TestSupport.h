#pragma once

#include "GUT_TestApp.h"
#include "UT_MessageHandler.h"

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

// The one widget application of the test program, made on first use.
inline QApplication& TestApp()
{
    return *guttest::Application();
}

// Runs `act` on the modal window once it is open; checks again every 10 ms
// so that it finds a window opened by a nested call. Gives up after 5 s, so
// a test that opens no window fails instead of hanging later.
inline void WhenModal(std::function<void(QWidget*)> act, QWidget* notThis = nullptr)
{
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, notThis, waited] {
        QWidget* modal = QApplication::activeModalWidget();
        if ((modal && modal != notThis && modal->isVisible()) || ++*waited > 500) {
            timer->stop();
            timer->deleteLater();
            if (modal && modal != notThis)
                act(modal);
        }
    });
    timer->start(10);
}

// Test texts are UTF-8 literals; the program allows no implicit conversion.
inline QString Q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

inline QStringList Texts(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list << Q(text);
    return list;
}

// Records every message and answers from a script (0 when the script has
// run out).
class RecordingHandler : public UT_MessageHandler
{
public:
    struct Message
    {
        MessageType type;
        UT_String title;
        UT_String text;
        UT_String button1, button2;
    };

    int HandleMessage(MessageType type, const UT_String& title, const UT_String& text, const UT_String& button1,
        const UT_String& button2, const UT_String&) override
    {
        m_messages.push_back({type, title, text, button1, button2});
        if (m_answers.empty())
            return 0;
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    std::vector<Message> m_messages;
    std::deque<int> m_answers;
};
