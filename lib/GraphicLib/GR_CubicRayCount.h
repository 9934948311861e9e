#pragma once

#include "GR_Box2d.h"
#include "GR_Point2d.h"
#include "GR_Segment2d.h"

// The signed crossing count of a ray with a cubic whose ends are both
// closed, as GR_Bezier2d::RecursiveCountDirectedIntersections gives it, for
// callers that already hold the cubic's control box (its points' closed
// box) and the ray's finite box: the path containment test asks it for
// every segment that meets the ray.
int GR_CountCubicRayCrossings(const GR_Point2d (&points)[4], const GR_Box2d& controlBox, const GR_Segment2d& ray,
    const GR_Box2d& rayBox, bool& atEnd, double& nearest);
