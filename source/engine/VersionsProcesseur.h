#pragma once

// The hottest loops are compiled twice, for AVX and for any x86-64, and the loader picks the
// version the processor can run (the plug-in must load on every x86-64 host, so nothing is built
// for the build machine alone). ThreadSanitizer cannot run the code that makes that choice, which
// runs before the sanitizer starts: its builds keep the portable version only.
#if defined(__SANITIZE_THREAD__)
 #define ORVANE_VERSIONS_PROCESSEUR
#else
 #define ORVANE_VERSIONS_PROCESSEUR __attribute__ ((target_clones ("avx", "default")))
#endif
