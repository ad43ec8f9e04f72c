#pragma once

/** The block size of a typical host, in samples: what the engine is sized for until it is
    prepared, the offline host's default block, the blocks in which it plays audio into Auto,
    and the blocks in which the tests and the benchmarks run the plug-in as most hosts would. */
inline constexpr int tailleBlocHote = 512;
