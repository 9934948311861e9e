/*
 * Builds placements; one made without a sprite frame keeps -1 there, and both forms start with no
 * frames shown.
 */
#include "flaCharacterInfo.h"

flaCharacterInfo::flaCharacterInfo(flaCharacter* character, int depth)
    : m_character(character)
    , m_depth(depth)
{ }

flaCharacterInfo::flaCharacterInfo(flaCharacter* character, int depth, const flaMatrix& matrix, int spriteFrame)
    : m_character(character)
    , m_matrix(matrix)
    , m_spriteFrame(spriteFrame)
    , m_depth(depth)
{ }
