/*
 * Gathers what an import reports so that it can be shown together. A plug-in's messages and
 * unsupported features land in two sets; GetReport turns the features into text and Reset empties
 * both, so the report has to be taken before the reset. The second handler keeps plain warning
 * texts in a list, which GetMessages joins.
 */
#include "IM_MessageHandlerImpl.h"

#include "IM_Strings.h"
#include "UT_AnnoyingMessage.h"

#include <algorithm>

namespace {

// Indexed by the UnsupportedFeature value, so the order must follow that enum: kLineDash, 5, picks
// the sixth key.
const char* const kImmhFeatureKeys[]
    = {"IDS_IM_UNSUPPORTED_FEATURE_TEXT", "IDS_IM_UNSUPPORTED_FEATURE_EO_CLIP", "IDS_IM_UNSUPPORTED_FEATURE_EO_FILL",
        "IDS_IM_UNSUPPORTED_FEATURE_LINE_JOIN_TYPE", "IDS_IM_UNSUPPORTED_FEATURE_LINE_CAP_STYLE",
        "IDS_IM_UNSUPPORTED_FEATURE_LINE_DASH", "IDS_IM_UNSUPPORTED_FEATURE_SHADING_TYPE",
        "IDS_IM_UNSUPPORTED_FEATURE_IMAGE_MASK", "IDS_IM_UNSUPPORTED_FEATURE_OTHER"};

// A plug-in's text, read up to its NUL but never past a sane length.
UT_String immhText(unsigned short const* text)
{
    UT_String out;
    if (!text)
        return out;
    constexpr size_t kLimit = 1u << 16;
    for (size_t i = 0; i < kLimit && text[i]; ++i)
        out.push_back(char16_t(text[i]));
    return out;
}

} // namespace

void IM_MessageHandlerImpl::HandleMessage(MessageFlags flags, unsigned short const* text)
{
    // Flags and text form the key together: a full repeat is dropped, but the same text under two
    // flags stays twice.
    m_messages.emplace(flags, immhText(text));
}

void IM_MessageHandlerImpl::HandleUnsupportedFeatureWarning(UnsupportedFeature feature)
{
    // The value comes from a plug-in and indexes the key table, so anything outside 0 to 8 must
    // stop here.
    if (feature < kText || feature > kOther)
        return;
    if (UT_ShouldShowThisAnnoyingMessage(kImmhFeatureKeys[feature]))
        m_features.insert(feature);
}

void IM_MessageHandlerImpl::GetReport(UT_String& text) const
{
    if (m_features.empty())
        return;
    text += IM_LoadString("IDS_IM_UNSUPPORTED_FEATURE");
    for (UnsupportedFeature feature : m_features)
        text += IM_LoadString(kImmhFeatureKeys[feature]);
    text += UT_String("\n");
}

void IM_MessageHandlerImpl::Reset(std::set<UnsupportedFeature>& features)
{
    // Merged into the caller's set, so features of several files add up without repeats.
    features.insert(m_features.begin(), m_features.end());
    m_features.clear();
    m_messages.clear();
}

int Import_MessageHandler::HandleMessage(
    MessageType, const UT_String&, const UT_String& text, const UT_String& button1, const UT_String&, const UT_String&)
{
    if (!button1.empty())
        return 0;
    if (std::find(m_texts.begin(), m_texts.end(), text) == m_texts.end())
        m_texts.push_back(text);
    return 1;
}

bool Import_MessageHandler::GetMessages(UT_String& text) const
{
    for (const UT_String& line : m_texts) {
        text += line;
        text += UT_String("\n");
    }
    return !text.empty();
}
