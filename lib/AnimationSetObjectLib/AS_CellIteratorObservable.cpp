#include "AS_CellIteratorObservable.h"

AS_CellIteratorObservable& AS_GlobalCellIteratorObservable()
{
    static AS_CellIteratorObservable global;
    return global;
}
