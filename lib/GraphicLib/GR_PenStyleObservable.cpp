#include "GR_PenStyleObservable.h"

GR_PenStyleObservable& GR_GlobalPenStyleObservable()
{
    static GR_PenStyleObservable observable;
    return observable;
}
