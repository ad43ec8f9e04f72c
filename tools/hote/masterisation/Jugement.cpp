#include "hote/masterisation/Jugement.h"
#include "hote/masterisation/Cible.h"

namespace hote
{
namespace
{
// dB: a peak the report shows at its bound, to two decimals, is at its bound.
constexpr double arrondiCrete = 0.005;

Controle plage (const char* nom, double valeur, const char* unite, std::optional<double> bas, std::optional<double> haut, double marge = 0.0)
{
    Controle c;
    c.nom = nom;
    c.unite = unite;
    c.bas = bas;
    c.haut = haut;
    if (std::isfinite (valeur))
        c.valeur = valeur;
    // Silence is below every bound: a floor or a peak of -inf passes a bound from above, and fails one from below.
    c.passe = ! std::isnan (valeur) && (! bas || valeur >= *bas - marge) && (! haut || valeur <= *haut + marge);
    return c;
}

juce::String liste (const juce::StringArray& mots)
{
    if (mots.size() < 2)
        return mots.joinIntoString ("");
    return mots.joinIntoString (", ", 0, mots.size() - 1) + " or " + mots[mots.size() - 1];
}

Controle format (const Profil& p, const FormatSortie& f, double taux)
{
    const int t = (int) std::lround (taux);
    auto texte = f.conteneur + " " + f.codec;
    if (! f.avecPerte)
        texte << " " << f.bits << "-bit";
    else
        texte << " " << f.debitEnMots;
    texte << ", " << t << " Hz";

    juce::StringArray bits;
    for (int b : p.bits)
        bits.add (juce::String (b));
    auto accepte = liste (p.codecs);
    if (! bits.isEmpty())
        accepte << " (lossless at " << liste (bits) << " bits)";
    if (p.debitMin > 0)
        accepte << " (lossy at " << (p.debitConstant ? juce::String (p.debitMin) + " kbit/s CBR" : juce::String (p.debitMin) + " kbit/s or more") << ")";
    accepte << ", " << (p.tauxMin == p.tauxMax ? juce::String (p.tauxMin) : juce::String (p.tauxMin) + " to " + juce::String (p.tauxMax)) << " Hz";

    const bool codec = p.codecs.contains (f.codec);
    const bool profondeur = f.avecPerte || std::find (p.bits.begin(), p.bits.end(), f.bits) != p.bits.end();
    // A VBR quality has no bit rate to hold to a floor: it passes only where no floor is asked.
    const int kbits = f.debit ? *f.debit / 1000 : 0;
    const bool debit = ! f.avecPerte
                       || (p.debitConstant ? kbits == p.debitMin && ! f.qualite && f.debitEnMots.endsWith ("CBR")
                                           : (p.debitMin == 0 || (! f.qualite && kbits >= p.debitMin)));
    Controle c;
    c.nom = "format";
    c.texte = texte;
    c.accepte = accepte;
    c.passe = codec && profondeur && debit && t >= p.tauxMin && t <= p.tauxMax;
    return c;
}
}

std::pair<double, double> fenetreSonie (const Profil& p, double cible)
{
    return { cible - (p.cible - p.bas), cible + (p.haut - p.cible) };
}

Verdict juger (const Requete& d, const FichierJuge& f)
{
    Verdict v;
    // An album's file (its gain chosen for all, and the target given beside it) keeps its level
    // among the others: the target is the album's, which the batch judges, not each file's.
    const bool album = d.gain && d.visee;
    const auto* p = trouverProfil (d.profil);
    if (p == nullptr)
    {
        if (d.visee && ! album)
            v.controles.push_back (plage ("loudness", f.sonie, "LUFS", d.visee->cible - toleranceCible, d.visee->cible + toleranceCible));
        if (d.visee || d.gain)
            v.controles.push_back (plage ("true peak", f.creteVraie, "dBTP", std::nullopt, d.plafond, arrondiCrete));
        return v;
    }

    v.profil = p->nom;
    v.nonVerifie = p->nonVerifie;
    if (p->mesure == MesureCible::rms)
        v.controles.push_back (plage ("RMS", f.niveaux.rms, "dB", p->bas, p->haut));
    else if (! album)
    {
        const auto [bas, haut] = fenetreSonie (*p, d.visee ? d.visee->cible : p->cible);
        v.controles.push_back (plage ("loudness", f.sonie, "LUFS", bas, haut));
    }
    if (p->cretesVraies)
    {
        // The master's loudness for the profile's rule on loud masters: the target it was
        // rendered to, or, without one, what it measures, a reading within the meters' agreement
        // of the threshold not counting as above it.
        const double sonie = d.visee ? d.visee->cible : f.sonie - toleranceCible;
        v.controles.push_back (plage ("true peak", f.creteVraie, "dBTP", std::nullopt, p->creteMax (sonie), arrondiCrete));
    }
    else
        v.controles.push_back (plage ("sample peak", f.niveaux.creteEchantillon, "dBFS", std::nullopt, p->crete, arrondiCrete));
    if (p->fondMax)
        v.controles.push_back (plage ("noise floor", f.niveaux.fondBruit, "dB", std::nullopt, *p->fondMax));
    if (p->tonTete)
        v.controles.push_back (plage ("room tone at the head", f.niveaux.tonTete, "s", p->tonTete->first, p->tonTete->second));
    if (p->tonQueue)
        v.controles.push_back (plage ("room tone at the tail", f.niveaux.tonQueue, "s", p->tonQueue->first, p->tonQueue->second));
    if (p->dureeMax)
        v.controles.push_back (plage ("length", f.niveaux.duree, "s", std::nullopt, *p->dureeMax));
    if (f.format)
        v.controles.push_back (format (*p, *f.format, f.taux));
    if (p->clipsApercu && f.format)
    {
        // Clips, unlike a peak, have no margin: one is one too many, as afclip flags it.
        Controle c;
        c.nom = juce::String ("clips through ") + p->clipsApercu;
        c.texte = "not measured";
        c.accepte = "0 on-sample, 0 inter-sample";
        for (const auto& a : f.apercus)
            if (a.codec == p->clipsApercu)
            {
                c.texte = juce::String (a.clipsEchantillons) + " on-sample, " + juce::String (a.clipsInterEchantillons) + " inter-sample";
                c.passe = a.clipsEchantillons == 0 && a.clipsInterEchantillons == 0;
            }
        v.controles.push_back (c);
    }
    return v;
}
}
