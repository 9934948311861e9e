#pragma once

#include <memory>
#include <vector>

class flaDump;
struct flaMatrix;

// Every character of a movie (shape, text, sprite, background shape): an id
// from the movie's one counter, the size-report code of its definition, and
// whether its definition has been written (a movie is written once).
class flaCharacter
{
public:
    explicit flaCharacter(int id);
    virtual ~flaCharacter();
    flaCharacter(const flaCharacter&) = delete;
    flaCharacter& operator=(const flaCharacter&) = delete;

    virtual bool IsSprite() const { return false; }
    virtual void SetTransformation(const flaMatrix& matrix) = 0;
    virtual void DumpCharacterInFile(flaDump& dump) const = 0;

    // Writes the definition under the character's cost code, the first time only.
    void DumpInFile(flaDump& dump) const;

    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    unsigned int GetCostCode() const { return m_costCode; }
    void SetCostCode(unsigned int code) { m_costCode = code; }
    bool IsWritten() const { return m_written; }

private:
    int m_id;
    unsigned int m_costCode = 0;
    mutable bool m_written = false;
};

class flaCharacterBase : public flaCharacter
{
public:
    using flaCharacter::flaCharacter;
};

using flaCharacterList = std::vector<std::unique_ptr<flaCharacter>>;
