#pragma once

#include "HMMDef.h"

namespace LipSync {

// Computes, for the current frame, the output values of the definitions of
// all active instances, once per definition.
void PSetbjot();
// The log likelihood of the observation `ot` in emitting state `state`.
float OutP(Streams& ot, HMMDef* definition, int state);
// The log likelihood of one stream: the log of its mixture.
float SOutP(const Vector& x, const HMMDef* definition, const StreamElem& stream);
// The log density of one component, by the definition's covariance kind.
float MOutP(const Vector& x, const HMMDef* definition, const MixPDF* mp);

} // namespace LipSync
