#pragma once

#include "MMX_SoundData.h"
#include "UT_SharedPtr.h"

#include <QColor>
#include <QRect>
#include <QTemporaryDir>

#include <cstdint>
#include <initializer_list>
#include <memory>

class AS_DopeSheetDrawingObj;
class AS_SoundLevel;
class AS_VectorGraphicLevelObj;
class CAnimationSetObj;
class CDopeSheetObj;
class QImage;

namespace mmx::test {

// A project of one current scene at 12 frames a second and 640 by 480,
// installed as the process's project for the test's lifetime, its folder a
// fresh temporary one.
class Project
{
public:
    Project();
    ~Project();
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

    CAnimationSetObj& Set() { return *m_set; }
    CDopeSheetObj& Scene() const;
    // A new scene after the others, with its default camera.
    CDopeSheetObj& AddScene();
    // A new vector level on top of the scene's tree (node 0).
    AS_VectorGraphicLevelObj& AddLevel(CDopeSheetObj& scene);
    // A sine of `seconds`, 22050 Hz mono 16-bit, made by sox.
    UT_SharedPtr<MMX_SoundData> MakeSound(double seconds);
    // A new sound level on top of the scene's tree with the sound placed at
    // each start frame.
    AS_SoundLevel& AddSoundLevel(
        CDopeSheetObj& scene, const UT_SharedPtr<MMX_SoundData>& sound, std::initializer_list<int32_t> starts);

private:
    QTemporaryDir m_folder;
    CAnimationSetObj* m_set;
    int m_sounds = 0;
};

// A drawing of one thick line from (x0, y0) up over the middle, 20 units
// higher, to (x1, y0); exposed in `count` frames from `frame` when count > 0.
AS_DopeSheetDrawingObj* AddLine(
    AS_VectorGraphicLevelObj& level, double x0, double y0, double x1, unsigned frame = 0, unsigned count = 0);
// A drawing without content.
AS_DopeSheetDrawingObj* AddEmptyDrawing(AS_VectorGraphicLevelObj& level);

// The box of the pixels whose colour (alpha ignored) is not the background.
QRect Inked(const QImage& image, QColor background);

} // namespace mmx::test
