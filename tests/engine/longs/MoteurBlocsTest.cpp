// The split test at the high rates, and over a long noise: under qemu they would take minutes.
#include "engine/longs/MoteurBlocs.h"

INSTANTIATE_TEST_SUITE_P (MoteurHautsTaux, MoteurBlocks,
                          testing::Values (BlockCase { 96000.0, 2, 1024, false }, BlockCase { 192000.0, 1, 2048, false },
                                           BlockCase { 384000.0, 2, 512, true }));
// The split once changed the output only now and then: 5 s of noise at 96 kHz showed it, 0.5 s
// did not.
INSTANTIATE_TEST_SUITE_P (MoteurLong, MoteurBlocks, testing::Values (BlockCase { 96000.0, 2, 1024, false, 5.0 }));
