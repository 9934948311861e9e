/*
 * Draws the key mark of a peg row from the frame types the symbol carries, choosing one of three
 * bitmaps by its enabled and selected flags. Copying goes through the assignment operator, so both
 * ways of copying take over the same state.
 */
#include "TL_PegSymbol.h"

#include "TL_BasicWindow.h"
#include "TL_Bitmap.h"
#include "TL_GraphicToolbox.h"

TL_PegSymbol::TL_PegSymbol(FrameType motion, FrameType rotationAndSkew, FrameType scale, FrameType childPegs)
    : m_motion(motion)
    , m_rotationAndSkew(rotationAndSkew)
    , m_scale(scale)
    , m_childPegs(childPegs)
{ }

TL_PegSymbol::TL_PegSymbol(const TL_PegSymbol& other)
    : TL_FrameSymbol()
{
    *this = other;
}

TL_PegSymbol& TL_PegSymbol::operator=(const TL_PegSymbol& other)
{
    m_motion = other.m_motion;
    m_rotationAndSkew = other.m_rotationAndSkew;
    m_scale = other.m_scale;
    m_childPegs = other.m_childPegs;
    // The base's own assignment is not called: of its state only these two flags are copied.
    SetSelectMode(other.IsSelected());
    SetEnabledMode(other.IsEnabled());
    return *this;
}

TL_PegSymbol::~TL_PegSymbol() = default;

bool TL_PegSymbol::HasOwnKey() const
{
    return m_motion == kKey || m_rotationAndSkew == kKey || m_scale == kKey;
}

void TL_PegSymbol::Draw(TL_GraphicToolbox* toolbox, int x, int y, int, int, int, int)
{
    TL_BasicWindow* window = GetBasicWindow();
    auto* implementation = window ? dynamic_cast<TL_BasicWindowImplementation*>(window->GetImplementation()) : nullptr;
    if (!HasOwnKey() || !implementation)
        return;
    TL_BitmapImplementation::Predefined id = TL_BitmapImplementation::kSimpleKeyFrame;
    // Disabled is tested first, so a symbol that is both selected and disabled gets the light
    // bitmap.
    if (!IsEnabled())
        id = TL_BitmapImplementation::kSimpleKeyFrameLight;
    else if (IsSelected())
        id = TL_BitmapImplementation::kSimpleKeyFrameDark;
    // The back end keeps each image once: a bitmap per draw is a handle.
    const TL_Bitmap bitmap(implementation->CreateBitmapImplementation(id));
    toolbox->DrawBitmap(x + GetPositionX() + 1, y + GetPositionY() + 3, bitmap);
}
