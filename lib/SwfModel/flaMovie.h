#pragma once

#include "flaBits.h"
#include "flaCharacter.h"
#include "flaFont.h"
#include "flaPalette.h"
#include "flaSound.h"
#include "flaUnsupported.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class PL_FileSpec;
class flaCharacterMatrices;
class flaDisplayList;
class flaDump;
class flaFrame;
class flaRead;
class flaSoundInfo;

// The in-memory SWF movie: header values, dictionaries, frames. The export
// fills one and has it write itself; the import has a new one read a file or
// a buffer and then walks it. Reading reports problems through its boolean
// result and plain diagnostics; no exception leaves it.
class flaMovie
{
public:
    class Progress
    {
    public:
        virtual ~Progress();
        // fraction runs from 0 to 1; false stops reading.
        virtual bool Step(float fraction) = 0;
    };

    flaMovie();
    virtual ~flaMovie();
    flaMovie(const flaMovie&) = delete;
    flaMovie& operator=(const flaMovie&) = delete;

    void SetFrameRate(int rate);
    int GetFrameRate() const { return m_frameRate; }
    void SetFrameSize(int width, int height);
    void GetFrameSize(int& width, int& height) const;
    double GetAspectRatio() const { return m_aspectRatio; }

    int GetNewCharacterId() { return m_nextCharacterId++; }
    int AddNewCharacter(flaCharacter* character);
    virtual flaCharacter* GetCharacter(int id) const;
    const flaCharacterList& GetCharacters() const { return m_characters; }

    int AddSound(flaSound* sound);
    bool SoundAlreadyInsert(const flaSound* sound) const;
    virtual flaSound* GetSound(int id) const;
    const flaSoundList& GetSounds() const { return m_sounds; }

    // Gives the bitmap the next id when it has none; no duplicate test.
    void AddJPEG(flaBitsJpegBase* bitmap);
    const flaJPEGContainer& GetJPEGs() const { return m_jpegs; }
    const flaBitsLosslessList& GetLosslessBitmaps() const { return m_lossless; }
    const flaBitsLossless2List& GetLossless2Bitmaps() const { return m_lossless2; }

    int JPEGCopyTableSize() const;
    void JPEGCopyTable(unsigned char* dst) const;
    void SetJPEGTables(const unsigned char* bytes, uint32_t length);

    // The palette-information switch: on, the palette information is handed
    // out and written as the private tag.
    void SetExportPaletteInformation(bool on) { m_exportPalette = on; }
    flaPalette* GetPaletteInformation() { return m_exportPalette ? m_zxData.GetPaletteInformation() : nullptr; }
    const flaPalette* GetExistingPaletteInformation() const { return m_zxData.GetExistingPaletteInformation(); }

    virtual flaUnsupported& GetUnsupported();
    void AddToUnsupportedList(flaUnsupported::UnsupportedElement element);

    void CreateFrames(int count);
    void CreateFrameUpTo(int count);
    int GetFrameCount() const { return int(m_frames.size()); }
    flaFrame* GetFrame(int index);
    const flaFrame* GetFrame(int index) const;
    // Creates frames up to index + 1 and adds a copy of the sound start.
    bool PlaceSoundInFrame(const flaSoundInfo& sound, int index);
    void AssociateCharacterMatrices(flaCharacterMatrices& map, int level);
    // Gives a frame whose background colour differs from the first frame's a
    // full-stage shape of that colour at depth 1.
    void ForceBackgroundColour(int index);

    bool ReadMovieFromBuffer(const unsigned char* data, int length, Progress* progress);
    bool ReadMovieFromFile(const PL_FileSpec& file, Progress* progress);
    bool ReadMovie(flaRead& reader, Progress* progress);

    bool DumpMovieToBuffer(flaDump& dump);
    bool DumpMovieToFile(const PL_FileSpec& file, flaDump& dump, bool& compress);

    // The export font of a typeface and style, created with the next
    // character id on first request.
    flaFont* getFont(const fontInfo& info);
    const flaFont* getFont(int id) const;
    const flaFont* getBloatedFont(int id) const;
    const std::vector<std::unique_ptr<flaFont>>& getBloatedFonts() const { return m_bloatedFonts; }
    // Files a font tag read by its code (10, 13, 48, 62); takes ownership.
    void AddImportFont(ImportFont* font, int tagCode);
    // Builds the fonts of the tags read, then applies their information tags.
    void buildBloatedFonts();

    // The exported streamed sound: its head and one block per frame that
    // holds one are written once this is given a block size.
    void ActivateStreamedSoundExport(int samplesPerBlock);
    bool IsStreamedSoundExportActive() const { return m_streamedExport.IsActive(); }
    // The description from the last stream head read; null when none.
    const flaSound* GetStreamedSoundRead() const { return m_streamedRead.get(); }

    // Centres the stage on the origin after reading.
    virtual void PreProsessStaticCharacters();

    // A movie read and its sprites create at most this many frames together.
    static constexpr int32_t kMaxFramesRead = 1 << 20;
    // The frames a timeline read from a file may create: no more than it
    // declares, than ShowFrame tags fit in the bytes left, or than the
    // movie's remaining share of kMaxFramesRead. Takes them from that share.
    int ReserveFramesRead(int declared, uint32_t bytesLeft);

    // The movie whose share of frames a timeline read from a file uses.
    virtual flaMovie& RootMovie() { return *this; }

protected:
    // The tags a sprite's own timeline shares with the movie's.
    void ReadShowFrame();
    void ReadPlaceObject(flaRead& reader);
    void ReadRemoveObject(flaRead& reader);
    void ReadPlaceObject2(flaRead& reader);
    void ReadRemoveObject2(flaRead& reader);
    void ReadStartSound(flaRead& reader);
    void ReadSoundStreamHead(flaRead& reader, bool secondForm);
    void ReadSoundStreamBlock(flaRead& reader);
    void WriteFrames(flaDump& dump, bool root) const;

    int m_currentFrame = 0;
    std::unique_ptr<flaDisplayList> m_displayList;
    std::vector<std::unique_ptr<flaFrame>> m_frames;
    flaStreamedSound m_streamedExport;
    std::unique_ptr<flaSound> m_streamedRead;

private:
    bool ParseTags(flaRead& reader, Progress* progress);
    bool ReadGuarded(flaRead* reader, Progress* progress);

    bool m_exportPalette = false;
    flaCharacterList m_characters;
    flaSoundList m_sounds;
    std::unique_ptr<unsigned char[]> m_jpegTables;
    uint32_t m_jpegTablesLength = 0;
    flaJPEGContainer m_jpegs;
    flaBitsLosslessList m_lossless;
    flaBitsLossless2List m_lossless2;
    int32_t m_frameRate = 24;
    int32_t m_frameWidth = 640;
    int32_t m_frameHeight = 480;
    double m_aspectRatio = 640.0 / 480.0;
    flaUnsupported m_unsupported;
    int32_t m_nextCharacterId = 1;
    flaZXData m_zxData;
    std::map<fontInfo, std::unique_ptr<flaFont>> m_fonts;
    flaCharacter* m_backgroundShape = nullptr; // owned through m_characters
    std::vector<std::unique_ptr<ImportFont>> m_pendingFonts[4]; // 10, 48, 13, 62
    std::vector<std::unique_ptr<flaFont>> m_bloatedFonts;
    int32_t m_framesReadLeft = kMaxFramesRead;
};
