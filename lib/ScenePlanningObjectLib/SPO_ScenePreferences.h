#pragma once

// The "Scene" preferences the animation functions read when they create
// keys. One place, so the curves need not know the preferences object.
namespace SPO_ScenePreferences {

// Whether new keys start a constant interval ("CreateConstantKeyFrame").
bool CreateConstantKeyFrame();
// Whether keys added by MakeKeyPoint and DuplicatePoint get straight
// handles ("useLinearSpline").
bool UseLinearSpline();
// Whether a curve whose last two keys hold one value snaps its last key
// onto the one before ("ShouldSnapLastFrame").
bool ShouldSnapLastFrame();
// Tension, continuity and bias of new motion-path keys.
float Tension();
float Continuity();
float Bias();

} // namespace SPO_ScenePreferences
