#pragma once

#include "engine/BlocHote.h"
#include "engine/Moteur.h"
#include "signaux/Signaux.h"

#include "helpers/Decibels.h"

/** The rate most engine tests run at. */
inline constexpr double tauxEssai = 48000.0;

/** A settings snapshot from the four continuous controls (delta off). */
Reglages reglagesDe (float entree, float plafond, float caractere, float douceur);

/** Runs a prepared engine over the whole signal in place, one call per `bloc` samples (the
    engine splits a call at its largest block itself). */
void traiterSignal (Moteur& moteur, Signal& signal, const Reglages& reglages, int bloc = tailleBlocHote);

/** Runs one block of the signal, from `debut` for `n` samples, in one call. */
void traiterBloc (Moteur& moteur, Signal& signal, size_t debut, int n, const Reglages& reglages);
