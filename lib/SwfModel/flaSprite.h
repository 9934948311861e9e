#pragma once

#include "flaCharacter.h"
#include "flaMovie.h"

class flaRead;

// A character that is itself a movie with its own frames. It has no
// dictionary of its own: its placements name the parent's characters and
// sounds, and what it holds that the program cannot import is noted in the
// parent's list.
class flaSprite : public flaCharacter, public flaMovie
{
public:
    flaSprite(int id, flaMovie* parent);
    // Reads the body of a DefineSprite tag whose id has been consumed.
    flaSprite(int id, flaMovie* parent, flaRead& reader);
    ~flaSprite() override;

    bool IsSprite() const override { return true; }
    void SetTransformation(const flaMatrix& matrix) override;
    void DumpCharacterInFile(flaDump& dump) const override;

    flaCharacter* GetCharacter(int id) const override;
    flaSound* GetSound(int id) const override;
    flaUnsupported& GetUnsupported() override;
    void PreProsessStaticCharacters() override { }
    flaMovie& RootMovie() override { return m_parent->RootMovie(); }

    void DumpSpriteInFile(flaDump& dump) const;
    void ParseTags(flaRead& reader);
    int GetFrameCountRead() const { return m_frameCountRead; }

private:
    int32_t m_frameCountRead = 0;
    flaMovie* m_parent;
};
