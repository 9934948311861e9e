#pragma once

#include "GUT_NullTarget.h"

#include <exception>

// Runs `handler` at a boundary with Qt (an event handler or a slot): Qt must
// never see an exception, so a failing handler is reported through the
// message handler and the event is over.
template <typename Handler> void TL_RunGuarded(const char* where, Handler&& handler) noexcept
{
    try {
        handler();
    } catch (const std::exception& error) {
        GUT_ReportCommandFailure(error.what(), where, false);
    } catch (...) {
        GUT_ReportCommandFailure("unknown error", where, false);
    }
}
