// A project's colour-pot file comes from whoever made the project. The first
// byte gives the number of pots in the window (0 to 31), the rest is the file.
// The reader may refuse the text or give a colour or none to each pot; a
// crash, a hang, a colour for a pot the window does not have or a colour
// that is not opaque is a finding.
#include "CUI_MainColorPickerMgr.h"

#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

namespace {

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) { }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        qInstallMessageHandler(Quiet);
        return true;
    }();
    (void)quiet;
    if (size == 0)
        return 0;
    const qsizetype pots = data[0] % 32;
    const QByteArray text(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const auto colours = CUI_MainColorPickerMgr::ReadColorPots(text, pots);
    if (!colours)
        return 0;
    if (static_cast<qsizetype>(colours->size()) > pots)
        std::abort();
    for (const auto& colour : *colours) {
        if (colour && colour->m_alpha != 255)
            std::abort();
    }
    return 0;
}
