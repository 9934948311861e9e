#pragma once

class QImage;

// Recolours a 32-bit image between black, `first` at grey level 64,
// `second` at grey level 191 and white (colours as 0xAARRGGBB; only their
// colour channels count). A pixel's grey level is its smallest colour
// channel; its excess over that level is kept, scaled into what is left
// above the new level. Alpha is kept. Other images are left unchanged.
void GUT_FadeImage(QImage& image, unsigned const& first, unsigned const& second);

// Overlay-blends each colour channel of a 32-bit image with the grey byte of
// an 8-bit mask of the same size: below 128 darkens, above lightens. Alpha
// is kept. Anything else is left unchanged.
void GUT_BlendImage(QImage& image, QImage const& mask);
