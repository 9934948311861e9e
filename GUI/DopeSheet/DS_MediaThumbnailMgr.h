#pragma once

#include <QPixmap>

class AS_MediaLinkLevelObj;

// The picture of a media-link cell: the linked animation's frame shown
// there, seen through its default camera.
class DS_MediaThumbnailMgr
{
public:
    static constexpr int kSize = 50;

    // The background (a colour reference, red in the low byte) alone when
    // no loaded animation with a default camera lies under the frame. The
    // linked animation's camera and current camera are as before on return.
    static QPixmap GetPixmap(const AS_MediaLinkLevelObj* level, int frame, unsigned long background);
};
