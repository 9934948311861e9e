#include "FUI_FontPropObservable.h"

FUI_FontPropObservable& FUI_GlobalFontPropObservable()
{
    // Never destroyed: observers that outlive ordinary statics remove
    // themselves from it at exit.
    static FUI_FontPropObservable* s_observable = new FUI_FontPropObservable;
    return *s_observable;
}
