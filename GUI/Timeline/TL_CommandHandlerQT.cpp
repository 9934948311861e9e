/*
 * Sets the object name first, so that the target is registered already named.
 */
#include "TL_CommandHandlerQT.h"

#include "GUT_ActionTargetList.h"

TL_CommandHandlerQT::TL_CommandHandlerQT()
{
    setObjectName(QStringLiteral("TimeLine"));
    GUT_ActionTargetList::RegisterTarget(this);
}

TL_CommandHandlerQT::~TL_CommandHandlerQT() = default;
