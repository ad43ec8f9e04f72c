// The split test at the rates up to 48 kHz: short enough to run again in every version of the
// hot loops, under qemu too.
#include "engine/longs/MoteurBlocs.h"

INSTANTIATE_TEST_SUITE_P (Moteur, MoteurBlocks,
                          testing::Values (BlockCase { 8000.0, 1, 32, false }, BlockCase { 8000.0, 2, 8192, true },
                                           BlockCase { 22050.0, 2, 480, false }, BlockCase { 44100.0, 1, 512, true },
                                           BlockCase { 48000.0, 2, 64, false }, BlockCase { 48000.0, 2, 512, true }));
