#pragma once

/** The folder of the recordings the tests compare with, in the source tree: this file's source is
    the only one of the tests that holds its path. */
const char* dossierDonneesTests();
