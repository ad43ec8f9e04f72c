/*
 * Holds the shared look-and-feel in a function-local static, constructed once.
 */
#include "editor/SansDessin.h"

SansDessin& sansDessin()
{
    static SansDessin instance;
    return instance;
}
