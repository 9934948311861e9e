#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "GR_Point2d.h"
#include "GR_Vector2d.h"

class GR_Bezier2d;
class GR_BezierPath2d;

// An allocator whose elements start unset when a vector grows: for work
// arrays that are written before they are read, so that sizing them does
// not clear them first.
template <class T>
struct GR_UninitializedAllocator : std::allocator<T>
{
    using std::allocator<T>::allocator;

    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(static_cast<Args&&>(args)...);
    }
};

// Turns sampled points (a pen gesture, a traced outline, a flattened path)
// into a path of cubics within a tolerance of the samples: the input is
// resampled, split at its corners, and each corner-to-corner span is fitted
// with as few cubics as the tolerance allows. Consecutive cubics share their
// joint points and, inside a span, their tangent directions.
//
// A fitter keeps its work state between the steps of one fit; fitters on
// different threads are independent.
class GR_BezierPath2dFitter
{
public:
    enum Method : int32_t
    {
        RecursiveSubdivision = 0,
        IncrementalGrowth = 1
    };
    enum Parametrization : int32_t
    {
        Uniform = 0,
        ChordLength = 1,
        Centripetal = 2
    };
    enum CornerDetection : int32_t
    {
        NoCorners = 0,
        WithCorners = 1
    };
    enum LinearInterpolation : int32_t
    {
        NoResampling = 0,
        WithResampling = 1
    };
    enum TangentOptimization : int32_t
    {
        NoTangentOptimization = 0,
        WithTangentOptimization = 1
    };

    // One candidate cubic over the samples first..last.
    struct CubicBezierInfo
    {
        int32_t m_first = 0;
        int32_t m_last = 0;
        GR_Vector2d m_leftTangent;
        GR_Vector2d m_rightTangent;
        // P1 = P0 + a1 x left tangent, P2 = P3 + a2 x right tangent; a2 is
        // not positive in an accepted fit.
        double m_a1 = 0.0;
        double m_a2 = 0.0;
        double m_errorSum = 0.0;
        double m_maxErrorSq = 0.0;
        int32_t m_maxErrorIndex = 0;
        int32_t m_numOverTolerance = 0;
        double m_c11 = 0.0;
        double m_c12 = 0.0;
        double m_c22 = 0.0;
        double m_x1[2] = {0.0, 0.0};
        double m_x2[2] = {0.0, 0.0};

        CubicBezierInfo() = default;
        CubicBezierInfo(int first, int last, const GR_Vector2d& left, const GR_Vector2d& right)
            : m_first(first)
            , m_last(last)
            , m_leftTangent(left)
            , m_rightTangent(right)
        { }
    };

    // The settings every fitter of the program uses, but for the tolerance.
    static constexpr int StandardUnused = 3;
    static constexpr int StandardIterations = 3;
    static constexpr double StandardCornerAngle = 100.0;

    // unused: kept for callers, never consulted. cornerAngle in degrees.
    GR_BezierPath2dFitter(double tolerance, int unused, Method method, Parametrization parametrization,
        CornerDetection cornerDetection, LinearInterpolation linearInterpolation,
        TangentOptimization tangentOptimization, int iterations, double cornerAngle);
    virtual ~GR_BezierPath2dFitter();

    // Replaces output by the fitted path; input and output may be the same
    // path. flag is kept and has no effect. Throws std::invalid_argument for
    // non-finite input, and std::length_error when the output would hold
    // more points than a path can (only the incremental method can get
    // there).
    //
    // Sampling that gives more samples than a path holds (a long curved
    // stroke flattened finely) thins them to fit: close samples are dropped,
    // nearest first, so that a long stroke is still fitted and FindCorners
    // can hand its samples over as a path.
    void Fit(const GR_BezierPath2d& input, GR_BezierPath2d& output, bool flag);
    // Whether the loops over the samples take several samples a step (on
    // processors with AVX2 or AVX-512). Every way gives the same bits; tests
    // switch the wide loops off to compare them. They cannot be switched on
    // where the processor lacks AVX2, and the choice applies to every fitter.
    static bool UsesWideLanes();
    static void SetUseWideLanes(bool use);
    // How many samples those loops take a step: 8 (AVX-512), 4 (AVX2) or
    // 1. Setting it keeps it within what the processor has; tests compare
    // the widths.
    static int LaneWidth();
    static void SetLaneWidth(int samples);

    // Samples the input as Fit does into polyline, and gives the corner
    // indices into it: always 0 and the last index, nothing for no sample.
    void FindCorners(const GR_BezierPath2d& input, GR_BezierPath2d& polyline, std::vector<int>& corners);

protected:
    // Samples the input into m_samples and copies their axes apart (see
    // SplitAxes); throws std::invalid_argument for a sample that is not a
    // finite point.
    void Sample(const GR_BezierPath2d& input);
    // Copies the samples' x and y into arrays of their own, in one pass
    // that also tells whether every sample is a finite point.
    bool SplitAxes();
    // Sizes the work arrays to the samples. Only the local parameters are
    // zeros: the other arrays are written before they are read.
    void PrepareWork();
    void ComputeValues();
    void ComputeChordLength();
    void ComputeCentripetalLength();
    void DetectCorners();
    double Curvature(int i) const;
    int GetLeftMove(int i, double distance) const;
    int GetRightMove(int i, double distance) const;
    GR_Vector2d ComputeLeftTangent(int i);
    GR_Vector2d ComputeRightTangent(int i);
    GR_Vector2d ComputeMiddleTangent(int i);
    double ComputeQuadratic(int start, int end, int mid, GR_Bezier2d& quadratic) const;
    int RecursiveFitCubic(int first, int last);
    int RecursiveFitCubic(const CubicBezierInfo& record);
    int IncrementalFitCubic(int first, int last);
    void FitSingleCubic(CubicBezierInfo& record);
    void ComputeParametrization(const CubicBezierInfo& record);
    void ComputeCubicSums(CubicBezierInfo& record) const;
    void OptimizeCubic(CubicBezierInfo& record) const;
    void SetDefaultCubic(CubicBezierInfo& record) const;
    void ComputeError(CubicBezierInfo& record);
    // ComputeError until a squared error exceeds decidedSq; past that
    // sample only the largest error and its first sample are found (the
    // sum, the count and the stored errors stop after it: at the end of its
    // four when the samples are taken four at a time, as they are but for
    // the last one to three).
    void ComputeErrorUntilDecided(CubicBezierInfo& record, double decidedSq);
    void Reparametrize(const CubicBezierInfo& record);
    void GetCubicBezier(const CubicBezierInfo& record, GR_Bezier2d& cubic) const;
    // The four control points GetCubicBezier sets.
    void GetCubicPoints(const CubicBezierInfo& record, GR_Point2d (&points)[4]) const;
    void OptimizeTangents(int first, int last);
    static bool SolveTridiagonal(const std::vector<double>& sub, const std::vector<double>& diag,
        const std::vector<double>& super, const std::vector<GR_Vector2d>& rhs, std::vector<GR_Vector2d>& solution);
    int ComputeOutputPath(GR_BezierPath2d& path) const;

    // Settings.
    double m_tolerance;
    int m_unused;
    Method m_method;
    Parametrization m_parametrization;
    CornerDetection m_cornerDetection;
    LinearInterpolation m_linearInterpolation;
    TangentOptimization m_tangentOptimization;
    int m_iterations;
    double m_cornerAngle;
    // Derived at construction.
    double m_toleranceSq;
    int m_minSpan = 3;
    double m_tangentFactor = 5.0;
    double m_straightnessWindow;

    // Work state of one fit.
    std::vector<GR_Point2d> m_samples;
    bool m_flag = false;
    int m_numSamples = 0;
    std::vector<int> m_corners;
    // Cumulative parametrisation, one nondecreasing value per sample.
    std::vector<double, GR_UninitializedAllocator<double>> m_values;
    // Position of each sample inside the cubic being fitted. Shared by all
    // records: reparametrisation changes it whether or not its cubic is
    // kept.
    std::vector<double> m_local;
    // Each sample's error against the cubic last measured, x and y apart.
    std::vector<double, GR_UninitializedAllocator<double>> m_errorX;
    std::vector<double, GR_UninitializedAllocator<double>> m_errorY;
    // The samples' x and y apart, for the loops that take four at a time.
    std::vector<double, GR_UninitializedAllocator<double>> m_sampleX;
    std::vector<double, GR_UninitializedAllocator<double>> m_sampleY;
    std::vector<CubicBezierInfo> m_output;
};

namespace GR_BezierPath2dOperator {

// Smooths the path (flattened first when it has curves) with the given
// number of passes, then refits it at the tolerance with the standard
// settings. output may be input.
void SmoothAndFit(GR_BezierPath2d& output, const GR_BezierPath2d& input, unsigned int passes, double tolerance);

} // namespace GR_BezierPath2dOperator
