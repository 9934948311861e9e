#pragma once

class QPainter;
class QPalette;
class QRect;
class QString;
class QStyle;

// Text centred in a rectangle; text too wide for it is drawn from the left
// edge, cut before a "..." at the right edge.
class GUT_DrawText
{
public:
    static void DrawCenteredTextWithElipsis(QPainter& painter, const QRect& rect, const QString& text);
    // The same through the style's measuring and drawing of item texts.
    static void DrawCenteredTextWithElipsis(const QStyle& style, QPainter& painter, const QRect& rect,
        const QPalette& palette, bool enabled, const QString& text);
};
