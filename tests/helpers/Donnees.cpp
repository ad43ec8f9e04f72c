/*
 * Gives tests the folder path held by a macro the build defines.
 */
#include "Donnees.h"

const char* dossierDonneesTests() { return ORVANE_DONNEES_TESTS; }
