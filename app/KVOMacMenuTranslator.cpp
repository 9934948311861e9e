/*
 * Finds a toolkit text in one of two fixed tables, chosen by the translation context, and builds
 * the answer from the string-table text for its id plus a fixed suffix. A text that matches no
 * entry goes on to QTranslator's own lookup.
 */
#include "KVOMacMenuTranslator.h"

#include "UT_LoadString.h"

#include <cstring>

namespace {

struct Entry
{
    // Compared byte for byte, so the ampersand, angle brackets and spaces have to match the
    // toolkit's text.
    const char* source;
    const char16_t* id;
    const char16_t* suffix;
};

constexpr Entry kMenuBar[] = {
    {"Preference", u"Preference", u""},
    {"About", u"About", u""},
    {"About %1", u"About", u" %1"},
    {"Exit", u"Exit", u""},
};

constexpr Entry kWizard[] = {
    {"&Cancel", u"Cancel", u""},
    {"< &Back", u"< Back", u""},
    {"&Next >", u"Next >", u""},
    {"&Finish", u"Finish", u""},
};

template <size_t N> const Entry* Find(const Entry (&entries)[N], const char* source)
{
    for (const Entry& entry : entries) {
        if (std::strcmp(entry.source, source) == 0)
            return &entry;
    }
    return nullptr;
}

} // namespace

KVOMacMenuTranslator::KVOMacMenuTranslator(QObject* parent)
    : QTranslator(parent)
{ }

QString KVOMacMenuTranslator::translate(
    const char* context, const char* sourceText, const char* disambiguation, int n) const
{
    if (context && sourceText) {
        const Entry* entry = nullptr;
        if (std::strcmp(context, "QMenuBar") == 0)
            entry = Find(kMenuBar, sourceText);
        else if (std::strcmp(context, "QWizard") == 0 || std::strcmp(context, "Q3Wizard") == 0)
            entry = Find(kWizard, sourceText);
        if (entry)
            return UT_LoadString(UT_String(entry->id)).ToQString() + QString::fromUtf16(entry->suffix);
    }
    return QTranslator::translate(context, sourceText, disambiguation, n);
}

// No translation file is loaded, so the base class would report itself empty although the tables
// here do supply texts.
bool KVOMacMenuTranslator::isEmpty() const
{
    return false;
}
