/*
 * Names the timeline's built-in images and the little a platform image must offer: its size, and
 * deletion through the base class.
 */
#pragma once

// The platform side of a timeline image.
class TL_BitmapImplementation
{
public:
    // The images of the kit's catalogue; ids missing here have no image.
    enum Predefined : int
    {
        // The ids are sparse, with no entry for 1 or 4 for example, and they serve directly as
        // indexes into the Qt catalogue.
        kImageElement = 0,
        kAnimImageElement = 2,
        kPegElement = 3,
        kCameraElement = 5,
        kEye = 7,
        kMagnifier = 9,
        kSeparateView = 11,
        kEyeRight = 13,
        kSoundElement = 15,
        kCellAnnotation = 17,
        kVectorElement = 19,
        kAnimVectorElement = 21,
        kMediaElement = 22,
        kRadioDown = 24,
        kRadioUp = 26,
        kAdd = 28,
        kDelete = 30,
        kAddPeg = 32,
        kRadioSemiDown = 34,
        kContext = 36,
        kSoloOff = 38,
        kSoloOn = 40,
        kScene = 42,
        kSoloOffLight = 44,
        kDeleteLight = 45,
        kEffectElement = 47,
        kEffectParamElement = 49,
        kAddEffect = 51,
        kAddPegReparent = 53,
        kSimpleKeyFrame = 55,
        kSimpleKeyFrameDark = 56,
        kSimpleKeyFrameLight = 57,
        // One past the highest id, 57. It sizes the Qt catalogue and bounds its range checks, so
        // it must stay above every id.
        kPredefinedCount = 58,
    };

    virtual ~TL_BitmapImplementation();
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
};
