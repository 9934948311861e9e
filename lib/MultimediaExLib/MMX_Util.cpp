/*
 * Decides which sound files are accepted and tells the user when sound or a single file cannot be
 * used. One format table feeds both the extension test and the import filter, but the back-end
 * check and the MIME lookup keep lists of their own, so a new format has to be entered in each.
 * Initialize installs the FFmpeg check first and then judges by the version the toolbox reports.
 * Texts shown to the user come from the string table by their ids.
 */
#include "MMX_Util.h"

#include "QT_Init.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"

#include <QMimeDatabase>
#include <QMimeType>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <array>
#include <utility>

namespace {

constexpr const char* kStrings = "MMX_Strings";
constexpr int32_t kFileNotFound = -43;

UT_String Text(const char16_t* id)
{
    return UT_LoadString(UT_String(id), kStrings);
}

// Changes only A to Z, whatever the locale; the table's extensions are lower case, so names must
// pass through here before a lookup.
std::string LowerAscii(const UT_String& text)
{
    std::string out = UT_W2S(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

bool MMX_Util::sShowMessage = true;

int32_t MMX_Util::CheckMediaBackEnd()
{
    // Five demuxers are enough because FFmpeg's mov demuxer also reads m4a.
    static constexpr std::array<const char*, 5> kDemuxers {"wav", "aiff", "au", "mp3", "mov"};
    // PCM needs one decoder for each sample encoding and byte order, so a single missing one
    // already fails the check. The result does not tell which it was.
    static constexpr std::array<AVCodecID, 8> kDecoders {AV_CODEC_ID_PCM_S16LE, AV_CODEC_ID_PCM_S16BE,
        AV_CODEC_ID_PCM_U8, AV_CODEC_ID_PCM_S8, AV_CODEC_ID_PCM_MULAW, AV_CODEC_ID_PCM_S24LE, AV_CODEC_ID_MP3,
        AV_CODEC_ID_AAC};
    for (const char* name : kDemuxers)
        if (!av_find_input_format(name))
            return kMissingBackEnd;
    for (AVCodecID id : kDecoders)
        if (!avcodec_find_decoder(id))
            return kMissingBackEnd;
    return 0;
}

bool MMX_Util::Initialize()
{
    // Installed once: whoever replaces the start later (tests, a build
    // without some decoders) keeps their own.
    static bool installed = false;
    if (!installed) {
        // Must come before the version query below, which is what brings the check into play.
        QT_Init::SetStartFunction(&MMX_Util::CheckMediaBackEnd);
        installed = true;
    }
    // The lowest version accepted is 0x04100000; a reported 0 fails as well.
    if (QT_Init::GetQuickTimeVersion() <= 0x040FFFFFu) {
        const UT_String text = Text(u"IDS_MMX_SOUND_WONT_WORK");
        QT_Init::QuickTimeMissingMessage(text.units());
        return false;
    }
    return true;
}

const MMX_Util::FormatTable& MMX_Util::GetSupportedFormat()
{
    // The map sorts by byte value, so "m4a" comes after "Wave"; the import filter lists the
    // formats in this order.
    static const FormatTable table {
        {"AIFF", {"aif", "aifc", "aiff"}},
        {"MP3 - mpeg1 layer3", {"mp3"}},
        {"SUN uLaw", {"au"}},
        {"Wave", {"wav", "wave"}},
        {"m4a", {"m4a"}},
    };
    return table;
}

bool MMX_Util::IsFormatSupported(const UT_String& extension)
{
    const std::string ext = LowerAscii(extension);
    // Accepted here but absent from the table, so the import filter does not offer these two by
    // name.
    if (ext == "mov" || ext == "moov")
        return true;
    for (const auto& [name, extensions] : GetSupportedFormat())
        if (extensions.count(ext))
            return true;
    return false;
}

bool MMX_Util::MFCObtainDefaultExtensionAndFilterForImport(FormatTable& formats)
{
    formats = GetSupportedFormat();
    return true;
}

bool MMX_Util::MFCObtainDefaultExtensionAndFilterForImport(UT_String& extension, UT_String& filter)
{
    const FormatTable& table = GetSupportedFormat();
    if (table.empty())
        return false;
    extension = UT_String(u"wav");
    std::string all;
    std::string groups;
    for (const auto& [name, extensions] : table) {
        // Builds one entry per format, such as "Wave (*.wav *.wave);;", where ";;" is Qt's
        // separator between filters. The same loop gathers every pattern for the combined entry.
        groups += name + " (";
        bool first = true;
        for (const std::string& ext : extensions) {
            all += "*." + ext + " ";
            groups += (first ? "*." : " *.") + ext;
            first = false;
        }
        groups += ");;";
    }
    // The combined entry comes first, then the single formats, then all files, which needs no
    // separator after it.
    filter = Text(u"IDS_MMX_SUPPORTED_FORMATS") + UT_S2W(" (" + all + ");;" + groups) + Text(u"IDS_MMX_ALL_FILES")
        + UT_String(u" (*)");
    return true;
}

bool MMX_Util::GetMimeTypeFromName(const UT_String& name, std::string& mime)
{
    // Looked up before Qt's database, so these names get the same answer on every system.
    static const std::array<std::pair<const char*, const char*>, 10> kKnown {{
        {"wav", "audio/x-wav"},
        {"wave", "audio/x-wav"},
        {"aif", "audio/x-aiff"},
        {"aiff", "audio/x-aiff"},
        {"aifc", "audio/x-aiff"},
        {"au", "audio/basic"},
        {"mp3", "audio/mpeg"},
        {"m4a", "audio/mp4"},
        {"mov", "video/quicktime"},
        {"moov", "video/quicktime"},
    }};
    const UT_String extension = GetNameExtension(name);
    if (extension.empty())
        return false;
    const std::string ext = LowerAscii(extension);
    for (const auto& [known, type] : kKnown) {
        if (ext == known) {
            mime = type;
            return true;
        }
    }
    // Matches by extension alone, without opening the file.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name.ToQString(), QMimeDatabase::MatchExtension);
    // Qt answers an unknown extension with its default type, which counts here as no answer; mime
    // then stays untouched.
    if (!type.isValid() || type.isDefault())
        return false;
    mime = type.name().toStdString();
    return true;
}

void MMX_Util::InvalidFormatError(const UT_String& name, int code)
{
    UT_String message;
    if (code == kFileNotFound) {
        // After the first missing file the message stays empty, and nothing is shown. Other codes
        // are reported each time.
        if (sShowMessage) {
            message = UT_FormatMessage(Text(u"IDS_MMX_FILE_NOT_FOUND_NO_MORE_ERROR"), name);
            sShowMessage = false;
        }
    } else {
        message = UT_FormatMessage(Text(u"IDS_MMX_INVALID_FORMAT"), name);
    }
    if (!message.empty())
        UT_ErrorMessage(message);
}

UT_String MMX_Util::GetNameExtension(const UT_String& name)
{
    const auto dot = name.rfind(u'.');
    // "a.b.wav" gives "wav"; ".wav" counts as a name without an extension.
    if (dot == UT_String::npos || dot == 0)
        return UT_String();
    return name.substr(dot + 1);
}
