#pragma once

#include "flaBuffer.h"

#include <list>
#include <memory>

class flaDump;
class flaRead;

// One event sound of a movie, written once as its DefineSound tag.
// TODO(SwfModel): the format, rate, size, channel and sample-count fields
// are kept inside the body bytes until the sound codec decodes them.
class flaSound
{
public:
    flaSound();
    ~flaSound();
    flaSound(const flaSound&) = delete;
    flaSound& operator=(const flaSound&) = delete;

    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    void SetCostCode(unsigned int code) { m_costCode = code; }

    // The body of a DefineSound tag after its header: the id, then the rest.
    bool ReadSoundFromFile(flaRead& reader);
    void DumpSoundInFile(flaDump& dump);

    const unsigned char* GetSamplePtr() const { return m_bytes.GetData(); }
    unsigned int GetSize() const { return m_bytes.GetSize(); }

private:
    unsigned int m_costCode = 0;
    bool m_written = false;
    flaBuffer m_bytes;
    int m_id = -1;
};

using flaSoundList = std::list<std::unique_ptr<flaSound>>;
