#pragma once

#include "engine/Moteur.h"

/** The tests' read-only window on an engine's private state. */
struct SondeMoteur
{
    const Moteur& m;

    int32_t anticipation() const { return m.anticipation; }
    int32_t fenetreMin() const { return m.fenetreMin; }
    int32_t retardClip() const { return m.retardClip; }
    int32_t latenceSurech() const { return m.latenceSurech; }
    int32_t phaseSurech() const { return m.phaseSurech; }
    int32_t attenteMax() const { return m.depassements.getAttenteMax(); }
    int32_t evalComplete() const { return m.evalComplete; }
    float gainLimiteur() const { return m.chaineGain.suivi().getGain(); }
    float reductionLissee() const { return m.chaineGain.suivi().getReductionLissee(); }
    float normeMax() const { return m.normeMax; }
    float seuilPrec() const { return m.seuilPrec; }
    float genouPrec() const { return m.genouPrec; }
    float gainEntreePrec() const { return m.gainEntreePrec; }
    const TableInterpolation::Table& tableInterp() const { return m.tableInterp; }
    /** The dry sample `retard` samples before the next call's first (1 ≤ retard ≤ the latency). */
    float secAvant (int canal, int retard) const { return m.histoSec[(size_t) canal].bloc()[-retard]; }
};
