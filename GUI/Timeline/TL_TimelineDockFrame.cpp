/*
 * Builds a row of four buttons that drive the timeline through the command handler. The handler is
 * asked for its timeline at each click, so the frame can be built before a timeline is set, and a
 * click without one does nothing.
 */
#include "TL_TimelineDockFrame.h"

#include "TL_TimelineCommandHandlerQT.h"
#include "TL_WebQuibTimeline.h"

#include <QHBoxLayout>
#include <QPushButton>

TL_TimelineDockFrame::TL_TimelineDockFrame(TL_TimelineCommandHandlerQT* handler, QWidget* parent, QStyle* style)
    : QFrame(parent)
    , m_handler(handler)
{
    setObjectName(QStringLiteral("timelineDock"));
    if (style)
        setStyle(style);
    auto* layout = new QHBoxLayout(this);
    // The action is copied into the connection, since this helper is gone once the constructor
    // returns.
    const auto add = [this, layout](const char* name, const QString& text, auto act) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QString::fromLatin1(name));
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, act] {
            if (TL_WebQuibTimeline* timeline = m_handler ? m_handler->GetTimeline() : nullptr)
                act(*timeline);
        });
    };
    add("previousLevel", QStringLiteral("\u25B2"), [](TL_WebQuibTimeline& t) { t.GetLayerList()->PreviousLevel(); });
    add("nextLevel", QStringLiteral("\u25BC"), [](TL_WebQuibTimeline& t) { t.GetLayerList()->NextLevel(); });
    add("play", QStringLiteral("\u25B6"), [](TL_WebQuibTimeline& t) { t.OnPlayForward(); });
    add("stop", QStringLiteral("\u25A0"), [](TL_WebQuibTimeline& t) { t.OnStopPlayback(); });
    layout->addStretch(1);
}
