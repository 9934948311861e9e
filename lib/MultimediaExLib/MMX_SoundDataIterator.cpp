/*
 * Picks the decoder for a sound: the scratch file's when one is set and opens, otherwise the
 * QuickTime one, with null for a missing sound or unsupported extension.
 */
#include "MMX_SoundDataIterator.h"

#include "MMX_QTSoundDataIterator.h"
#include "MMX_ScratchSoundDataIterator.h"
#include "MMX_SoundData.h"
#include "MMX_Util.h"
#include "QT_Exception.h"
#include "QT_Init.h"

MMX_SoundDataIterator* MMX_SoundDataIterator::CreateSoundIterator(UT_SharedPtr<MMX_SoundData> sound)
{
    if (!sound || !MMX_Util::IsFormatSupported(MMX_Util::GetNameExtension(sound->GetName())))
        return nullptr;
    if (sound->GetScratchFile().IsValid()) {
        try {
            return new MMX_ScratchSoundDataIterator(sound);
        } catch (const QT_Exception&) { }
    }
    // Reached also when the scratch decoder threw; only this path throws to the caller.
    if (const int32_t error = QT_Init::InitQTML())
        throw QT_Exception(error);
    return new MMX_QTSoundDataIterator(sound);
}
