/*
 * Runs a piece of work and turns anything it throws into one RecoverFromToolFailure call, after
 * which the caller gets its chosen fallback result.
 */
#pragma once

#include "DT_DrawingToolManager.h"

#include <exception>

template <class Body, class Result> Result DT_DrawingToolManager::Guarded(Body body, Result failed)
{
    try {
        return body();
    } catch (const char* what) {
        RecoverFromToolFailure(what ? what : "unknown error");
    } catch (const std::exception& error) {
        RecoverFromToolFailure(error.what());
    } catch (...) {
        RecoverFromToolFailure("unknown error");
    }
    return failed;
}
