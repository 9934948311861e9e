#pragma once

#include "GUT_TestApp.h"
#include "UT_MessageHandler.h"

#include <QImage>
#include <QSlider>
#include <QString>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWidget>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace apptest {

// Keeps every message with its type and answers 1.
class Messages : public UT_MessageHandler
{
public:
    int HandleMessage(MessageType type, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
        const UT_String&) override
    {
        m_types.push_back(type);
        m_texts.push_back(text.utf8());
        return 1;
    }
    std::vector<int> m_types;
    std::vector<std::string> m_texts;
};

// Where a slider shows `value`: the centre of its handle there.
inline QPoint SliderPoint(QSlider* slider, int value)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = value;
    option.sliderValue = value;
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    option.upsideDown = slider->orientation() == Qt::Horizontal
        ? slider->invertedAppearance() != (slider->layoutDirection() == Qt::RightToLeft)
        : !slider->invertedAppearance();
    if (slider->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

// Saves the picture for a person to look at when PELLAR_SCREENSHOT_DIR is
// set, and compares it with the stored reference of that name: the same
// size, and at most `share` of the pixels off by more than 48 in a channel.
// A missing reference is written (to be looked at and committed) and
// fails the test.
inline void ExpectLooksLike(QWidget& widget, const char* name, double share = 0.02)
{
    const QImage shot = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const char* folder = std::getenv("PELLAR_SCREENSHOT_DIR"); folder && folder[0] != '\0')
        shot.save(QString::fromUtf8(folder) + QLatin1Char('/') + QString::fromUtf8(name) + QStringLiteral(".png"));
    const QString path
        = QStringLiteral(PELLAR_APP_TEST_REFERENCES "/") + QString::fromUtf8(name) + QStringLiteral(".png");
    QImage reference(path);
    if (reference.isNull()) {
        shot.save(path);
        ADD_FAILURE() << "no reference picture; wrote " << path.toStdString();
        return;
    }
    reference = reference.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(reference.size(), shot.size()) << name;
    int64_t off = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb a = shot.pixel(x, y);
            const QRgb b = reference.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 48 || std::abs(qGreen(a) - qGreen(b)) > 48
                || std::abs(qBlue(a) - qBlue(b)) > 48)
                ++off;
        }
    EXPECT_LE(double(off), share * shot.width() * shot.height()) << name << ": " << off << " pixels differ";
}

} // namespace apptest
