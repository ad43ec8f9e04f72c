/*
 * Turns the figures of one rendered file into a JSON object or a line of CSV. Both start from one
 * table built by groupes(), groups of fields whose numbers are already text, which enJson() nests
 * as objects and ligneCsv() flattens into cells. enteteCsv() and colonnesCsv() walk the same table
 * built from a default report, so which fields a group lists must not depend on the file, or
 * header and lines drift apart. The codec passes and the verdict are lists: the CSV gets them as
 * joined text, while enJson() writes them straight from the report.
 */
#include "hote/rapport/Rapport.h"

#include "commun/EcrivainJson.h"
#include "parametres/Definitions.h"

#include <charconv>
#include <cstring>
#include <cmath>
#include <functional>
#include <vector>

namespace hote
{
namespace
{
// One value of the report: the text of a number, a boolean or a string; none is null.
struct Champ
{
    // Held as a bare pointer, so it must outlive the table: a literal or a parameter's ID.
    const char* cle;
    std::optional<juce::String> valeur;
    // Tells enJson() to write the value as a JSON string; the CSV ignores it and quotes by content
    // alone.
    bool chaine = false;
};

// The JSON's own fields (no name) or one of its objects; the CSV flattens them in this order.
struct Groupe
{
    const char* nom;
    // When false the fields are still listed: ligneCsv() needs their number to leave as many empty
    // cells, and enJson() writes null for the object (the codec passes aside, which are an array
    // there).
    bool present;
    std::vector<Champ> champs;
};

// Formats with std::to_chars, which ignores the locale, so the decimal mark is a point everywhere.
// With 2 decimals -14.256 gives "-14.26" and -0.004 gives "0.00"; an infinite or undefined figure
// gives none.
std::optional<juce::String> fixe (double v, int decimales)
{
    char texte[64];
    const auto [fin, erreur] = std::to_chars (texte, texte + sizeof (texte), v, std::chars_format::fixed, decimales);
    // Infinity and NaN would come out as words, which JSON does not take as numbers; a value too
    // long for the buffer, such as 1e100, comes back with an error.
    if (! std::isfinite (v) || erreur != std::errc())
        return std::nullopt;
    // to_chars writes no terminating zero, so the length has to come from its end pointer.
    const juce::String s (texte, (size_t) (fin - texte));
    // What rounds to zero reads 0.00, not -0.00.
    return s.startsWithChar ('-') && ! s.containsAnyOf ("123456789") ? s.substring (1) : s;
}

Champ nombre (const char* cle, double v, int decimales) { return { cle, fixe (v, decimales) }; }
Champ entier (const char* cle, juce::int64 n) { return { cle, juce::String (n) }; }
Champ texte (const char* cle, const juce::String& s) { return { cle, s, true }; }
// Not marked as a string, so that the JSON gets a bare true or false.
Champ booleen (const char* cle, bool b) { return { cle, juce::String (b ? "true" : "false") }; }
// An empty text becomes null in the JSON, where texte() would give an empty string; the CSV cell
// is empty either way.
Champ texteOuNul (const char* cle, const juce::String& s) { return { cle, s.isEmpty() ? std::nullopt : std::optional<juce::String> (s), true }; }

// A raw parameter value at the decimals of its step, keyed by the parameter's ID.
Champ reglage (const char* id, float brut)
{
    // The definition is dereferenced unchecked: the ID must be one that definitionParametre()
    // knows.
    return nombre (id, brut, definitionParametre (id)->decimales);
}

// Shared by the input and the output, which keeps their keys and decimals the same on both sides.
std::vector<Champ> mesures (const ResultatsReleves& m)
{
    return { nombre ("integratedLufs", m.integree, 2), nombre ("loudnessRangeLu", m.plage, 2),
             nombre ("maxMomentaryLufs", m.momentaneeMax, 2), nombre ("maxShortTermLufs", m.courtTermeMax, 2),
             nombre ("truePeakDbtp", m.creteVraie, 2), nombre ("samplePeakDbfs", m.creteEchantillon, 2) };
}

/** The passes' figures, one a pass, for a CSV field. */
juce::String parPasse (const std::vector<PasseCodec>& passes, const std::function<juce::String (const PasseCodec&)>& chiffre)
{
    // The order of the passes is kept, so the nth item of one column and the nth of another belong
    // to the same pass.
    juce::StringArray t;
    for (const auto& p : passes)
        t.add (chiffre (p));
    return t.joinIntoString ("; ");
}

// An unmeasured figure leaves the word "null" rather than a gap, so that the items of a joined
// cell still line up with their passes.
juce::String dB2 (double v)
{
    return fixe (v, 2).value_or ("null");
}

/** The verdict's checks in words, all or the failing ones, for a CSV cell. */
juce::String mots (const Verdict& v, bool echecs)
{
    // With `echecs` only the failing checks are kept and need no suffix; otherwise all are listed,
    // each ending in ": pass" or ": fail".
    juce::StringArray m;
    for (const auto& c : v.controles)
        if (! echecs || ! c.passe)
            m.add (c.enMots() + (echecs ? "" : c.passe ? ": pass"
                                                       : ": fail"));
    return m.joinIntoString ("; ");
}

// Builds the table in the order of the CSV's columns: moving, adding or removing a field here
// changes the header and the lines together. A new group that may be absent should follow the same
// pattern as "album": its fields always listed, its presence in the flag.
std::vector<Groupe> groupes (const RapportFichier& r)
{
    const auto& m = r.moteur;
    const auto& g = r.reglages;
    // An absent optional is replaced by a default value so that its fields can still be built and
    // counted; the group's flag then keeps those defaults out of both outputs.
    const auto cible = r.cible.value_or (ResultatCible {});
    const auto coupe = r.troncature.value_or (Troncature {});
    const auto album = r.album.value_or (ResultatAlbum {});
    // clang-format off
    return {
        { nullptr, true,
          { texte ("inputFile", r.entree.getFullPathName()), texte ("outputFile", r.sortie.getFullPathName()),
            nombre ("sampleRate", r.taux, 0), nombre ("inputSampleRate", r.tauxEntree, 0), entier ("channels", r.nbCanaux),
            texte ("loudnessRule", r.regleSonie), nombre ("durationSeconds", r.duree, 3),
            entier ("latencySamples", r.latence), nombre ("elapsedSeconds", r.secondesCalcul, 3) } },
        { "input", true, mesures (r.mesuresEntree) },
        { "output", true, mesures (r.mesuresSortie) },
        { "outputFormat", true,
          { texteOuNul ("container", r.format.conteneur), texteOuNul ("codec", r.format.codec), texteOuNul ("bitRate", r.format.debit),
            { "bitDepth", r.format.bits > 0 ? std::optional<juce::String> (juce::String (r.format.bits)) : std::nullopt },
            nombre ("sampleRate", r.taux, 0), texteOuNul ("dither", r.format.dither),
            booleen ("truePeakOverCeiling", r.format.audessusPlafond) } },
        { "engine", true,
          { nombre ("truePeakDbtp", m.creteVraie, 2), entier ("overs", m.depassements), entier ("ghostPeaks", m.picsFantomes),
            nombre ("maxClipDb", m.clipMax, 2), nombre ("maxLimitDb", m.limitMax, 2) } },
        { "settings", true,
          { reglage (ids::entree, g.module.entree), reglage (ids::plafond, g.module.plafond),
            reglage (ids::caractere, g.module.caractere), reglage (ids::douceur, g.module.douceur),
            reglage (ids::delta, g.module.delta ? 1.0f : 0.0f), nombre ("hostGainDb", g.gainHote, 2) } },
        { "truncated", r.troncature.has_value(),
          { nombre ("atSeconds", r.taux > 0.0 ? (double) coupe.lus / r.taux : 0.0, 3), entier ("samplesRead", coupe.lus),
            { "samplesClaimed", coupe.annonces ? std::optional<juce::String> (juce::String (*coupe.annonces)) : std::nullopt },
            texte ("reason", coupe.raison) } },
        { "tags", true,
          { texte ("written", r.etiquettes.ecrites.joinIntoString ("; ")), texte ("dropped", r.etiquettes.ecartees.joinIntoString ("; ")) } },
        { "album", r.album.has_value(),
          { texte ("rule", album.regle), nombre ("gainDb", album.gain, 2), nombre ("lufs", album.sonie, 2) } },
        { "codecPasses", ! r.passesCodec.empty(),
          { entier ("count", (juce::int64) r.passesCodec.size()),
            texte ("ceilingsDbtp", parPasse (r.passesCodec, [] (const PasseCodec& p) { return dB2 (p.plafond); })),
            texte ("decodedTruePeaksDbtp", parPasse (r.passesCodec, [] (const PasseCodec& p) { return dB2 (p.crete); })),
            texte ("decodedLufs", parPasse (r.passesCodec, [] (const PasseCodec& p) { return dB2 (p.sonie); })),
            texte ("previewTruePeaksDbtp", parPasse (r.passesCodec, [] (const PasseCodec& p) {
                // Commas part the codecs within a pass and semicolons the passes, as in "vorbis:q5
                // -1.02, aac:256 -0.98; vorbis:q5 -1.10, aac:256 -1.05". The comma makes
                // champCsv() quote the cell.
                juce::StringArray a;
                for (const auto& x : p.apercus)
                    a.add (x.codec + " " + dB2 (x.crete));
                return a.joinIntoString (", ");
            })),
            texte ("onSampleClips", parPasse (r.passesCodec, [] (const PasseCodec& p) { return juce::String (p.clipsEchantillons); })),
            texte ("interSampleClips", parPasse (r.passesCodec, [] (const PasseCodec& p) { return juce::String (p.clipsInterEchantillons); })),
            texte ("previewClips", parPasse (r.passesCodec, [] (const PasseCodec& p) {
                // On-sample clips come before the slash, inter-sample clips after it: "aac:256
                // 3/1".
                juce::StringArray a;
                for (const auto& x : p.apercus)
                    a.add (x.codec + " " + juce::String (x.clipsEchantillons) + "/" + juce::String (x.clipsInterEchantillons));
                return a.joinIntoString (", ");
            })) } },
        { "verdict", true,
          { texteOuNul ("profile", r.verdict.profil), booleen ("conforms", r.verdict.conforme()),
            texte ("checks", mots (r.verdict, false)), texte ("failing", mots (r.verdict, true)),
            texte ("unchecked", r.verdict.nonVerifie.joinIntoString ("; ")), texte ("previewCodecs", r.apercus.joinIntoString (" ")) } },
        { "target", r.cible.has_value(),
          { nombre ("lufs", cible.sonie, 2), nombre ("ceilingDbtp", cible.plafond, 2), booleen ("reached", cible.atteinte),
            texte ("message", cible.message) } },
    };
    // clang-format on
}
}

// Writes one complete object and no key, so the caller must have written the key, or stand where a
// value is expected.
void ecrireVerdict (outils::EcrivainJson& j, const Verdict& v, const juce::StringArray& apercus)
{
    const auto liste = [&j] (const juce::StringArray& mots) {
        j.ouvrir ('[');
        for (const auto& m : mots)
            j.chaine (m);
        j.fermer (']');
    };
    j.ouvrir ('{');
    const auto texteOuNul = [&j] (const char* cle, const juce::String& t) {
        j.cle (cle);
        if (t.isEmpty())
            j.nombre (std::nullopt);
        else
            j.chaine (t);
    };
    texteOuNul ("profile", v.profil);
    j.cle ("checks").ouvrir ('[');
    for (const auto& c : v.controles)
    {
        j.ouvrir ('{');
        j.cle ("name").chaine (c.nom);
        // A check's measure is a number or a text: the number wins if there is one, and with
        // neither the key stays, with null.
        j.cle ("measured");
        if (c.valeur)
            j.nombre (fixe (*c.valeur, 2));
        else if (c.texte.isNotEmpty())
            j.chaine (c.texte);
        else
            j.nombre (std::nullopt);
        texteOuNul ("unit", c.unite);
        // A bound the check does not have is null, so one-sided checks keep both keys.
        j.cle ("min").nombre (c.bas ? fixe (*c.bas, 2) : std::nullopt);
        j.cle ("max").nombre (c.haut ? fixe (*c.haut, 2) : std::nullopt);
        texteOuNul ("accepted", c.accepte);
        j.cle ("pass").nombre (juce::String (c.passe ? "true" : "false"));
        j.fermer ('}');
    }
    j.fermer (']');
    j.cle ("unchecked");
    liste (v.nonVerifie);
    j.cle ("previewCodecs");
    liste (apercus);
    j.cle ("conforms").nombre (juce::String (v.conforme() ? "true" : "false"));
    j.fermer ('}');
}

// The field a "b", c becomes "a ""b"", c"; a field without special characters is returned as it
// is.
juce::String champCsv (const juce::String& s)
{
    return s.containsAnyOf (",\"\r\n") ? "\"" + s.replace ("\"", "\"\"") + "\"" : s;
}

// A default report is enough, since absent groups list their fields too.
int colonnesCsv()
{
    int n = 0;
    for (const auto& g : groupes ({}))
        n += (int) g.champs.size();
    return n;
}

// Fields of the unnamed group go straight into the root object, the named groups into objects of
// their own. The codec passes are skipped in the loop and come last, after the target.
juce::String enJson (const RapportFichier& rapport)
{
    outils::EcrivainJson j;
    j.ouvrir ('{');
    for (const auto& g : groupes (rapport))
    {
        // The CSV's flat columns of the passes; the JSON gives them as an array of objects, below.
        if (g.nom != nullptr && std::strcmp (g.nom, "codecPasses") == 0)
            continue;
        // The verdict's checks are a list of their own, which the CSV's columns put in words.
        if (g.nom != nullptr && juce::String (g.nom) == "verdict")
        {
            j.cle ("verdict");
            ecrireVerdict (j, rapport.verdict, rapport.apercus);
            continue;
        }
        if (g.nom != nullptr)
        {
            j.cle (g.nom);
            // The key is written before this test, so a reader finds it with null rather than
            // missing.
            if (! g.present)
            {
                j.nombre (std::nullopt);
                continue;
            }
            j.ouvrir ('{');
        }
        for (const auto& c : g.champs)
        {
            j.cle (c.cle);
            // A string without a value must go through nombre(), which writes the null; chaine()
            // would need a text to quote.
            if (c.chaine && c.valeur)
                j.chaine (*c.valeur);
            else
                j.nombre (c.valeur);
        }
        if (g.nom != nullptr)
            j.fermer ('}');
    }
    // Written even without passes, as an empty array, where the CSV leaves its cells empty.
    j.cle ("codecPasses").ouvrir ('[');
    for (const auto& p : rapport.passesCodec)
    {
        j.ouvrir ('{');
        j.cle ("ceilingDbtp").nombre (fixe (p.plafond, 2));
        j.cle ("decodedTruePeakDbtp").nombre (fixe (p.crete, 2));
        j.cle ("decodedLufs").nombre (fixe (p.sonie, 2));
        j.cle ("onSampleClips").nombre (juce::String (p.clipsEchantillons));
        j.cle ("interSampleClips").nombre (juce::String (p.clipsInterEchantillons));
        j.cle ("previews").ouvrir ('[');
        for (const auto& a : p.apercus)
        {
            j.ouvrir ('{');
            j.cle ("codec").chaine (a.codec);
            j.cle ("decodedTruePeakDbtp").nombre (fixe (a.crete, 2));
            j.cle ("decodedLufs").nombre (fixe (a.sonie, 2));
            j.cle ("onSampleClips").nombre (juce::String (a.clipsEchantillons));
            j.cle ("interSampleClips").nombre (juce::String (a.clipsInterEchantillons));
            j.fermer ('}');
        }
        j.fermer (']').fermer ('}');
    }
    j.fermer (']');
    return j.fermer ('}').fin();
}

// Names are joined without champCsv(), so keys must stay free of commas, quotes and line breaks.
juce::String enteteCsv()
{
    juce::StringArray noms;
    for (const auto& g : groupes ({}))
        for (const auto& c : g.champs)
            noms.add (g.nom != nullptr ? juce::String (g.nom) + "." + c.cle : juce::String (c.cle));
    return noms.joinIntoString (",") + "\r\n";
}

juce::String ligneCsv (const RapportFichier& rapport)
{
    juce::StringArray valeurs;
    // The same walk as enteteCsv(), cell for name. An absent group gives empty cells and not its
    // default values, which would read as measured zeros.
    for (const auto& g : groupes (rapport))
        for (const auto& c : g.champs)
            valeurs.add (g.present ? champCsv (c.valeur.value_or (juce::String())) : juce::String());
    return valeurs.joinIntoString (",") + "\r\n";
}
}
