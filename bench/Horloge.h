#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>

/** The core's clock in Hz as it runs now, measured once: a chain of dependent integer
    additions takes one cycle per addition on any x86-64, whatever the nominal clock that the
    timestamp counter shows (often far below the boost clock the work really runs at). */
inline double horlogeMesuree()
{
    static const double hz = [] {
        constexpr int64_t tours = 50'000'000;
        uint64_t x = 0;
        // Processor time of this thread, as the benchmarks count it: time slices given to other
        // programs on a shared machine do not count as cycles.
        timespec debut {}, fin {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &debut);
        for (int64_t i = 0; i < tours; ++i)
            asm volatile("add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\t"
                         "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0"
                         : "+r"(x));
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &fin);
        const double duree = (double) (fin.tv_sec - debut.tv_sec) + 1e-9 * (double) (fin.tv_nsec - debut.tv_nsec);
        return 8.0 * (double) tours / duree;
    }();
    return hz;
}

/** Reports the time of one stereo host sample, in ns and in cycles of the measured clock,
    for `echantillons` stereo host samples processed over the whole run. */
inline void rapporterParEchantillon (benchmark::State& etat, double echantillons)
{
    etat.counters["ns/ech"] = benchmark::Counter (echantillons * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    etat.counters["cycles/ech"] = benchmark::Counter (echantillons / horlogeMesuree(),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
