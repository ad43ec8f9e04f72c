/*
 * Measures audio files and prints what it finds, in one of two modes. With a profile, each input's
 * render is predicted and judged, in words or as JSON lines, and a file that fails does not stop
 * the rest. Without one, a single file is analysed as it stands, with its loudness, true peak and
 * what Auto would set, and can also be pictured. Both modes tell their outcome by the exit code as
 * well as by the text.
 */
#include "hote/commandes/Commandes.h"
#include "hote/fichiers/Lecture.h"
#include "hote/fichiers/Octets.h"
#include "hote/masterisation/AnalyseFichier.h"
#include "hote/masterisation/Prevision.h"
#include "hote/rapport/Rapport.h"
#include "hote/rapport/ImageRapport.h"
#include "hote/rapport/Releves.h"

#include "commun/Messages.h"

#include <iostream>
#include <optional>

namespace hote
{
namespace
{
// What a prediction cannot see, said beside each one.
constexpr const char* avertissement = "predicted on the samples before the writer: a lossy codec adds peaks of its own, "
                                      "which only the written file's verdict judges";

juce::String dB (double x)
{
    return std::isfinite (x) ? juce::String (x, 1) : juce::String ("-inf");
}

/** One file's prediction for a script: one JSON object on one line. */
juce::String enJson (const juce::File& entree, const Profil& profil, const Prevision& p)
{
    // JSON has no notation for an infinity or a NaN, which a silent file's levels in decibels can
    // give, so such a value goes to the writer as an absent one.
    const auto nombre = [] (double v, int decimales) {
        return std::isfinite (v) ? std::optional<juce::String> (juce::String (v, decimales)) : std::nullopt;
    };
    outils::EcrivainJson j;
    j.ouvrir ('{');
    j.cle ("file").chaine (entree.getFullPathName());
    j.cle ("profile").chaine (profil.nom);
    j.cle ("gainDb").nombre (nombre (p.gain, 1));
    j.cle ("sampleRate").nombre (juce::String (juce::roundToInt (p.taux)));
    j.cle ("predicted").ouvrir ('{');
    // The profile's measure decides which keys exist: a script finds either the RMS set or the
    // loudness pair under "predicted", not both.
    if (profil.mesure == MesureCible::rms)
    {
        j.cle ("rmsDb").nombre (nombre (p.niveaux.rms, 2));
        j.cle ("samplePeakDbfs").nombre (nombre (p.niveaux.creteEchantillon, 2));
        j.cle ("noiseFloorDb").nombre (nombre (p.niveaux.fondBruit, 2));
        j.cle ("roomToneHeadSeconds").nombre (nombre (p.niveaux.tonTete, 3));
        j.cle ("roomToneTailSeconds").nombre (nombre (p.niveaux.tonQueue, 3));
        j.cle ("durationSeconds").nombre (nombre (p.niveaux.duree, 3));
    }
    else
    {
        j.cle ("integratedLufs").nombre (nombre (p.sonie, 2));
        j.cle ("truePeakDbtp").nombre (nombre (p.creteVraie, 2));
    }
    j.fermer ('}');
    j.cle ("message").chaine (p.ligne);
    j.cle ("verdict");
    ecrireVerdict (j, p.verdict, profil.apercus);
    j.cle ("note").chaine (avertissement);
    return j.fermer ('}').fin();
}

/** With --profile: each file's prediction, in words or as JSON lines. Exit status: 1 if a
    file could not be read (the others still are), else 3 if one would not conform, else 0. */
int prevoirTout (const ArgumentsLus& a)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // Dereferenced directly, so the name must be one that trouverProfil knows by the time the
    // command gets here.
    const auto& profil = *trouverProfil (a.valeur ("profile"));
    const bool json = a.contient ("json");
    bool echec = false, nonConforme = false;
    for (const auto& nom : a.positionnels)
    {
        const auto entree = cwd.getChildFile (nom);
        Prevision p;
        if (auto r = prevoir (entree, profil, p); r.failed())
        {
            outils::ecrireErreur (r.getErrorMessage());
            echec = true;
            continue;
        }
        // Sticky: one file that would not conform marks the whole run, whatever the files after it
        // give.
        nonConforme = nonConforme || ! p.verdict.conforme();
        if (json)
            std::cout << enJson (entree, profil, p) << '\n';
        else
        {
            std::cout << lisible (entree.getFileName()) << '\n'
                      << "  render     " << p.ligne << '\n';
            if (profil.mesure == MesureCible::rms)
                std::cout << "  predicted  " << dB (p.niveaux.rms) << " dB RMS, peak " << dB (p.niveaux.creteEchantillon) << " dBFS, noise floor "
                          << dB (p.niveaux.fondBruit) << " dB, room tone " << juce::String (p.niveaux.tonTete, 2) << " s / "
                          << juce::String (p.niveaux.tonQueue, 2) << " s\n";
            else
                std::cout << "  predicted  " << dB (p.sonie) << " LUFS, " << dB (p.creteVraie) << " dBTP\n";
            std::cout << "  verdict    " << p.verdict.ligne() << '\n';
        }
        // The lines above end in a plain newline, so this flush is what lets a reader on a pipe
        // see each file as soon as it is done.
        std::cout << std::flush;
    }
    // Said once after all the files; in JSON each object already carries it as its note, and a
    // loose line here would break the one-object-per-line output.
    if (! json && outils::parle())
        std::cout << "(" << avertissement << ")" << std::endl;
    // A file that could not be read outranks one that would not conform: with one of each, the
    // status is codeEchec.
    return echec ? codeEchec : nonConforme ? codeNonConforme
                                           : codeReussi;
}
}

// Sorts out the option combinations before it opens a file, then runs the single-file analysis. A
// picture costs an extra pass: the file is first counted through, then read again by
// analyserFichier, whose blocks also feed the picture's measures.
int commandeAnalyse (const ArgumentsLus& a)
{
    if (a.contient ("profile"))
    {
        if (a.contient ("image"))
            return refuser ("--image pictures one file's analysis; drop it with --profile");
        return prevoirTout (a);
    }
    if (a.contient ("json"))
        return refuser ("--json prints each file's prediction for a profile: give --profile NAME");
    if (a.positionnels.size() != 1)
        return refuser ("analyse takes one IN, or many with --profile NAME");
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto entree = cwd.getChildFile (a.positionnels[0]);
    juce::File image;
    // The assignment inside the call sets image before its extension is judged; without --image it
    // stays an empty File, which the tests below take as no picture wanted.
    if (a.contient ("image"))
        if (const auto refus = refusExtension (image = cwd.getChildFile (a.valeur ("image")), "--image", "a PNG", ".png"); refus.isNotEmpty())
            return refuser (refus);

    // The picture's measures, sized for the file.
    std::optional<Releves> mesures;
    if (image != juce::File())
    {
        Lecture fichier;
        if (auto r = fichier.ouvrir (entree); r.failed())
            return echouer (r.getErrorMessage());
        // Its time axis: what the file holds, which a header may overstate.
        const auto longueur = fichier.compter();
        // A read that fails partway shows up here, after the count, so the length must not be used
        // before this test.
        if (auto r = fichier.getEchec(); r.failed())
            return echouer (r.getErrorMessage());
        mesures.emplace (fichier.getTaux(), fichier.getNbCanaux(), longueur, colonnesImage());
    }

    AnalyseFichier analyse;
    // Dereferences mesures without a test, which holds because the call below passes this callback
    // when mesures has a value and an empty SurBloc otherwise.
    const auto surEntree = [&] (const float* const* canaux, int, int n) { mesures->ajouter (canaux, n); };
    if (auto r = analyserFichier (entree, analyse, mesures ? SurBloc (surEntree) : SurBloc()); r.failed())
        return echouer (r.getErrorMessage());
    if (mesures)
    {
        DonneesImage donnees;
        donnees.nom = entree.getFileName();
        donnees.entree = &*mesures;
        donnees.chiffresEntree = mesures->resultats();
        // Taken from the analysis, so that the picture and the printed line show the same
        // loudness; rien stands in when there was too little sound to measure.
        donnees.chiffresEntree.integree = analyse.sonieValide ? analyse.sonie : ResultatsReleves::rien;
        // Drawn before the results are printed: if the picture fails, the command ends with an
        // error and no figures on standard output.
        if (auto r = dessinerRapport (donnees, image); r.failed())
            return echouer (r.getErrorMessage());
    }

    // The cast keeps the fraction: 12000 samples at 48000 Hz make 0.25 s.
    const double secondes = (double) analyse.longueur / analyse.taux;
    // Chooses the reason shown when the loudness is not valid: a file shorter than one loudness
    // block is too short, and a longer one is put down to silence.
    const auto sansSonie = secondes < dureeBlocSonie ? "not measurable (too short: " + juce::String (secondes, 3) + " s, it takes "
                                                           + juce::String (dureeBlocSonie, 3) + " s)"
                                                     : juce::String ("not measurable (silence)");
    outils::ecrireDetail (entree.getFullPathName() + ": " + juce::String (analyse.taux) + " Hz, " + juce::String (analyse.longueur) + " samples"
                          + " (" + juce::String (secondes, 3) + " s)");
    if (analyse.troncature)
        std::cout << lisible (entree.getFileName()) << " is " << decrire (*analyse.troncature, analyse.taux) << ": measured as far as it goes\n";
    std::cout << "Integrated loudness  "
              << (analyse.sonieValide ? juce::String (analyse.sonie, 1) + " LUFS" : sansSonie) << '\n'
              << "True peak            " << juce::String (analyse.creteVraie, 1) << " dBTP\n"
              << "Auto hears           " << juce::String (analyse.autoReglage.secondesEntendues, 1) << " s of non-silent audio\n"
              << "Auto                 " << analyse.autoReglage.message << '\n';
    if (analyse.autoReglage.applique)
    {
        std::cout << "Settings            ";
        for (const auto& [id, valeur] : analyse.autoReglage.reglages)
            std::cout << ' ' << id << '=' << juce::String (valeur);
        std::cout << '\n';
    }
    std::cout << std::flush;
    // A truncated file is still measured and printed in full, but the status tells a script that
    // the figures cover a part of it.
    return analyse.troncature ? codeNonConforme : codeReussi;
}
}
