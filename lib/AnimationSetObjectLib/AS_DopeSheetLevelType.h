#pragma once

#include <cstdint>

// The kind of a level, stored as one 32-bit integer. Each level class fixes
// its kind in its constructors, so a kind names exactly one class; 6 names
// none.
enum AS_DopeSheetLevelType : int32_t
{
    kVectorDrawingLevel = 0,
    kBitmapDrawingLevel = 1,
    kSoundLevel = 2,
    kPegLevel = 3,
    kCameraLevel = 4,
    kMediaLinkLevel = 5,
    kEffectLevel = 7,
    kParamGroupLevel = 8,
};

// Identifies the shared data of a set of clones within its scene; -1 for
// none.
using AS_CommonLevelId = int32_t;

// Identifies a drawing within its shared drawing data; -1 marks an empty
// cell. Handed out counting up from 1002.
using DopeSheetDrawingId = int32_t;
