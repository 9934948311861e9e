#pragma once

// A copied key of a motion path: its position, its tension, continuity and
// bias, the pivot, the rotation and the two scales at the key's frame.
// TODO(ScenePlanningTools): the copy, the clipboard record and the paste
// that use it.
struct SP_SplinePointClipboardInfo
{
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_z = 0.0f;
    float m_tension = 0.0f;
    float m_continuity = 0.0f;
    float m_bias = 0.0f;
    float m_pivotX = 0.0f;
    float m_pivotY = 0.0f;
    float m_pivotZ = 0.0f;
    float m_rotation = 0.0f;
    float m_scaleEW = 0.0f;
    float m_scaleNS = 0.0f;
};

// Which parts of a copied key a paste applies.
struct SP_SplinePointPasteSpec
{
    bool m_motionX = false;
    bool m_motionY = false;
    bool m_motionZ = false;
    bool m_tension = false;
    bool m_continuity = false;
    bool m_bias = false;
    bool m_pivot = false;
    bool m_rotation = false;
    bool m_scaleEW = false;
    bool m_scaleNS = false;
};
