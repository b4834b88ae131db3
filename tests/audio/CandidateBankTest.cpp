// The candidate bank, Taylor-moment group and all, against every candidate run one by one through
// the plain kernel: the group's series stand for the exponentials they replace.
#include "audio/engine/CandidateBank.h"
#include "audio/engine/OnePole.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace candidates = tessock::engine::candidates;
namespace curve = tessock::engine::curve;
namespace engine = tessock::engine;
using tessock::engine::CandidateBank;
using tessock::engine::onePoleCoefficient;

namespace
{
bool closeRelative (double a, double b, double tolerance)
{
    return std::abs (a - b) <= tolerance * std::max (std::abs (a), std::abs (b)) + 1e-300;
}
} // namespace

TEST (CandidateBank, GroupedCandidatesAgreeWithThemRunOneByOne)
{
    const double coef = onePoleCoefficient (0.002, 48000.0);
    CandidateBank bank;
    bank.prepare (coef, engine::chosenEngineKernels());
    alignas (32) double reduction[candidates::padded] {}, sum[candidates::padded] {};
    const engine::CandidateRun plain { reduction, sum, candidates::offsetDb, 1.0 - coef, curve::reductionSlope * coef };

    uint64_t state = 7;
    auto uniform = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double> (state >> 11) / 9007199254740992.0;
    };
    int groupedSteps = 0;
    double level = 0.0;
    for (int step = 0; step < 3000; ++step)
    {
        // Loud stretches that keep the deep candidates grouped, and dips that drop members.
        double p[candidates::stepLength], levelDb[candidates::stepLength];
        double inputSum = 0.0;
        for (int k = 0; k < candidates::stepLength; ++k)
        {
            if ((step * candidates::stepLength + k) % 700 == 0)
                level = -45.0 + 70.0 * uniform();
            levelDb[k] = uniform() < 0.01 ? level - 30.0 * uniform() : level + uniform();
            p[k] = 0.2 * uniform();
            inputSum += p[k];
        }
        std::memset (sum, 0, sizeof (sum));
        engine::engineKernels (1).candidates (plain, 0, candidates::count, p, levelDb, candidates::stepLength);

        bank.beginStep();
        const int grouped = bank.groupedFrom();
        const int split = step % candidates::stepLength; // the step in two runs, the first maybe empty
        double before = 0.0;
        for (int k = 0; k < split; ++k)
            before += p[k];
        bank.add (p, levelDb, split, 0.0, false);
        bank.add (p + split, levelDb + split, candidates::stepLength - split, before, true);
        bank.completeSums (inputSum);
        groupedSteps += grouped < candidates::top ? 1 : 0;

        for (int i = 0; i < candidates::count; ++i)
        {
            ASSERT_TRUE (closeRelative (bank.reductions()[i], reduction[i], 1e-12)) << step << " " << i << ": " << bank.reductions()[i] << " for " << reduction[i];
            ASSERT_TRUE (closeRelative (bank.sums()[i], sum[i], 1e-12)) << step << " " << i << ": " << bank.sums()[i] << " for " << sum[i];
        }
        bank.clearSums();
    }
    EXPECT_GT (groupedSteps, 1000); // the group took part in many steps
}
