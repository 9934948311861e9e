/*
 * Defines the plain records and numeric codes that the application side and a source manager pass
 * through one entry call. A call names its operation by a group, a data type and a message, and
 * hands over the matching record as an untyped pointer, so the caller must pair each code with the
 * right record. The records own nothing, and their fields start at zero or null.
 */
#pragma once

#include <cstdint>

// The records and codes of the scanner protocol the connection speaks (TWAIN
// 1.9, memory transfers). Our own definitions with the protocol's names and
// values; strings in an identity are length-prefixed, at most 32 characters.

using TW_STR32 = char[34];

struct TW_VERSION
{
    uint16_t MajorNum = 0;
    uint16_t MinorNum = 0;
    uint16_t Language = 0;
    uint16_t Country = 0;
    TW_STR32 Info = {};
};

struct TW_IDENTITY
{
    uint32_t Id = 0;
    TW_VERSION Version;
    uint16_t ProtocolMajor = 0;
    uint16_t ProtocolMinor = 0;
    uint32_t SupportedGroups = 0;
    // Byte 0 holds the length and the text starts at byte 1, so 32 characters end at byte 32 of
    // the 34.
    TW_STR32 Manufacturer = {};
    TW_STR32 ProductFamily = {};
    TW_STR32 ProductName = {};
};

struct TW_USERINTERFACE
{
    uint16_t ShowUI = 0;
    uint16_t ModalUI = 0;
    uint32_t hParent = 0;
};

using TWAIN_Callback = uint16_t (*)(TW_IDENTITY*, TW_IDENTITY*, uint32_t, uint16_t, uint16_t, char*);

struct TW_CALLBACK
{
    TWAIN_Callback CallBackProc = nullptr;
    // Pointer-sized, so that it can carry an address as well as a number.
    uintptr_t RefCon = 0;
    int16_t Message = 0;
};

struct TW_SETUPMEMXFER
{
    uint32_t MinBufSize = 0;
    uint32_t MaxBufSize = 0;
    uint32_t Preferred = 0;
};

struct TW_IMAGEINFO
{
    int32_t XResolution = 0;
    int32_t YResolution = 0;
    int32_t ImageWidth = 0;
    int32_t ImageLength = 0;
    int16_t SamplesPerPixel = 0;
    int16_t BitsPerSample[8] = {};
    int16_t BitsPerPixel = 0;
    uint16_t Planar = 0;
    int16_t PixelType = 0;
    uint16_t Compression = 0;
};

// A buffer described by address and size; the record neither allocates nor frees it.
struct TW_MEMORY
{
    uint32_t Flags = 0;
    uint32_t Length = 0;
    unsigned char* TheMem = nullptr;
};

struct TW_IMAGEMEMXFER
{
    uint16_t Compression = 0;
    uint32_t BytesPerRow = 0;
    uint32_t Columns = 0;
    uint32_t Rows = 0;
    uint32_t XOffset = 0;
    uint32_t YOffset = 0;
    uint32_t BytesWritten = 0;
    TW_MEMORY Memory;
};

struct TW_PENDINGXFERS
{
    int16_t Count = 0;
    uint32_t EOJ = 0;
};

namespace TWAIN {
constexpr uint16_t TWRC_SUCCESS = 0;
constexpr uint16_t TWRC_FAILURE = 1;
constexpr uint16_t TWRC_CANCEL = 3;
constexpr uint16_t TWRC_XFERDONE = 6;

constexpr uint32_t DG_CONTROL = 1;
constexpr uint32_t DG_IMAGE = 2;

// Data types and messages are separate arguments, so their values may coincide: 0x0101 is both
// DAT_IMAGEINFO and MSG_XFERREADY.
constexpr uint16_t DAT_IDENTITY = 3;
constexpr uint16_t DAT_PARENT = 4;
constexpr uint16_t DAT_PENDINGXFERS = 5;
constexpr uint16_t DAT_SETUPMEMXFER = 6;
constexpr uint16_t DAT_USERINTERFACE = 9;
constexpr uint16_t DAT_CALLBACK = 0x0010;
constexpr uint16_t DAT_IMAGEINFO = 0x0101;
constexpr uint16_t DAT_IMAGEMEMXFER = 0x0103;

constexpr uint16_t MSG_GET = 1;
constexpr uint16_t MSG_RESET = 7;
constexpr uint16_t MSG_XFERREADY = 0x0101;
constexpr uint16_t MSG_CLOSEDSREQ = 0x0102;
constexpr uint16_t MSG_OPENDSM = 0x0301;
constexpr uint16_t MSG_CLOSEDSM = 0x0302;
constexpr uint16_t MSG_OPENDS = 0x0401;
constexpr uint16_t MSG_CLOSEDS = 0x0402;
constexpr uint16_t MSG_USERSELECT = 0x0403;
constexpr uint16_t MSG_DISABLEDS = 0x0501;
constexpr uint16_t MSG_ENABLEDS = 0x0502;
constexpr uint16_t MSG_ENDXFER = 0x0701;
constexpr uint16_t MSG_REGISTER_CALLBACK = 0x0902;

// These are separate bits to be combined in TW_MEMORY::Flags; both together give 0x0009.
constexpr uint32_t TWMF_APPOWNS = 0x0001;
constexpr uint32_t TWMF_POINTER = 0x0008;
} // namespace TWAIN
