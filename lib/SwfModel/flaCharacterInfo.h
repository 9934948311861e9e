#pragma once

#include "flaColorXForm.h"
#include "flaMatrix.h"

#include <cstdint>

class flaCharacter;

// One placement: a character at a depth with its matrix and colour
// transform. For a sprite on export, the sprite frame this movie frame
// shows; on reading, how many ShowFrame tags the placement has lived through.
class flaCharacterInfo
{
public:
    flaCharacterInfo(flaCharacter* character, int depth);
    flaCharacterInfo(flaCharacter* character, int depth, const flaMatrix& matrix, int spriteFrame);

    flaCharacter* GetCharacter() const { return m_character; }
    void SetCharacter(flaCharacter* character) { m_character = character; }
    const flaMatrix& GetMatrix() const { return m_matrix; }
    flaMatrix& GetMatrix() { return m_matrix; }
    void SetMatrix(const flaMatrix& matrix) { m_matrix = matrix; }
    const flaColorXForm& GetColorTransform() const { return m_colorTransform; }
    void SetColorTransform(const flaColorXForm& transform) { m_colorTransform = transform; }
    int GetSpriteFrame() const { return m_spriteFrame; }
    void SetSpriteFrame(int frame) { m_spriteFrame = frame; }
    int GetDepth() const { return m_depth; }
    int GetClipDepth() const { return m_clipDepth; }
    void SetClipDepth(int depth) { m_clipDepth = depth; }
    int GetFramesShown() const { return m_framesShown; }
    void CountShownFrame() { ++m_framesShown; }

private:
    flaCharacter* m_character;
    flaMatrix m_matrix;
    flaColorXForm m_colorTransform;
    int32_t m_spriteFrame = -1;
    int32_t m_depth;
    int32_t m_clipDepth = 0;
    int32_t m_framesShown = 0;
};
