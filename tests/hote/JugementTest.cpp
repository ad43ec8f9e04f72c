// Each profile's verdict: a file that meets every check of its row conforms, and one changed to
// miss one check fails that check alone; without a profile, the target and ceiling asked.
#include "hote/masterisation/Jugement.h"

#include <gtest/gtest.h>

#include <functional>

namespace jugementtest
{
namespace
{
/** The figures of a file as written, and the output it was written as. */
struct Fichier
{
    // Its format is left unset here: juge() fills it in from the two fields below, so a case
    // changes the file name or the demand, not the format itself.
    hote::FichierJuge juge;
    const char* sortie = "a.wav";
    hote::DemandeSortie demande;
};

// Completes the figures with the format that choisirSortie draws from the file name and the
// demand. A case must therefore ask for an output choisirSortie accepts, or it fails here with
// that error before its verdict is compared.
hote::FichierJuge juge (const Fichier& f)
{
    auto j = f.juge;
    hote::FormatSortie format;
    const auto r = hote::choisirSortie (juce::File ("/o").getChildFile (f.sortie), f.demande, format);
    EXPECT_TRUE (r.wasOk()) << f.sortie << ": " << r.getErrorMessage();
    j.format = format;
    return j;
}

/** A file that meets every check of the profile of that name. */
Fichier conforme (const juce::String& profil)
{
    Fichier f;
    auto& j = f.juge;
    // 48 kHz at 24 bits is the starting point; the profiles delivered in a lossy format replace
    // the whole demand below, which also drops the bit depth.
    j.taux = 48000.0;
    f.demande.bits = 24;
    if (profil == "acx")
    {
        // In order: RMS, sample peak, noise floor, room tone at head and tail in seconds, and
        // length in seconds. Each value sits inside the limits the acx cases probe, so that
        // changing one leaves the others passing.
        j.niveaux = { -20.0, -3.5, -65.0, 0.75, 2.0, 600.0 };
        j.taux = 44100.0;
        f.sortie = "a.mp3";
        f.demande = { std::nullopt, std::nullopt, {}, "192" };
        return f;
    }
    // The loudness and peak come from the profile's own row, so they follow it if the row changes.
    // For spotify that gives -14 LUFS and -1 - 0.3 = -1.3 dBTP. The name must be one trouverProfil
    // knows, as the result is read at once.
    const auto* p = hote::trouverProfil (profil);
    j.sonie = p->cible;
    j.creteVraie = p->crete - 0.3;
    if (profil == "apple-podcasts")
    {
        j.taux = 44100.0;
        f.sortie = "a.mp3";
        f.demande = { std::nullopt, std::nullopt, {}, "128" };
    }
    // This profile also needs a decoded AAC 256 preview free of clips; with the list empty the
    // check fails, as one of the cases expects.
    if (profil == "apple-music")
        j.apercus = { { "aac:256", -1.4, -16.1, 0, 0 } };
    if (profil == "youtube")
    {
        f.sortie = "a.m4a";
        f.demande = { std::nullopt, std::nullopt, {}, "256" };
    }
    return f;
}

/** The checks that fail, by name, in their order. */
juce::String echecs (const hote::Verdict& v)
{
    // An empty result means that every check passed. The order is the verdict's own, so an
    // expected string with several names must follow it.
    juce::StringArray noms;
    for (const auto& c : v.controles)
        if (! c.passe)
            noms.add (c.nom);
    return noms.joinIntoString (", ");
}

hote::Requete demandeDe (const char* profil)
{
    hote::Requete d;
    d.profil = profil;
    return d;
}
}

// Cases sit on either side of each tolerance. Around -23 LUFS, ebu-r128 takes -22.6 and refuses
// -22.4; around -24, atsc-a85 takes -22.1 and refuses -21.9. A limit itself passes: apple-podcasts
// accepts -15, exactly 1 LU over -16.
TEST (Jugement, eachProfilesVerdictFailsTheCheckAFileMissesAndNoOther)
{
    using D = hote::DemandeSortie;
    struct Cas
    {
        const char* profil;
        const char* nom;
        std::function<void (Fichier&)> changer; // from a file that conforms
        const char* echec;                      // the checks that fail; empty: it conforms
    };
    // The unchanged rows prove that conforme() really conforms, so a failure in another row comes
    // from its one change.
    const auto rien = [] (Fichier&) {};
    // clang-format off
    const Cas cas[] = {
        { "spotify", "as delivered", rien, "" },
        { "spotify", "0.3 LU under its target", [] (Fichier& f) { f.juge.sonie = -14.3; }, "loudness" },
        { "spotify", "a peak at -0.9 dBTP", [] (Fichier& f) { f.juge.creteVraie = -0.9; }, "true peak" },
        { "spotify", "at -0.996 dBTP, which the report shows as -1.00", [] (Fichier& f) { f.juge.creteVraie = -0.996; }, "" },
        { "spotify", "an MP3", [] (Fichier& f) { f.sortie = "a.mp3"; f.demande = D {}; }, "format" },
        { "spotify", "at 32 kHz", [] (Fichier& f) { f.juge.taux = 32000.0; }, "format" },
        { "spotify", "in 32-bit float", [] (Fichier& f) { f.demande.bits = 32; }, "format" },
        { "spotify", "in FLAC at 16 bits", [] (Fichier& f) { f.sortie = "a.flac"; f.demande.bits = 16; }, "" },
        { "apple-music", "as delivered", rien, "" },
        { "apple-music", "at 16 bits", [] (Fichier& f) { f.demande.bits = 16; }, "format" },
        { "apple-music", "in ALAC", [] (Fichier& f) { f.sortie = "a.m4a"; f.demande.codec = "alac"; }, "" },
        { "apple-music", "2 samples clipped through AAC 256", [] (Fichier& f) { f.juge.apercus[0].clipsEchantillons = 2; }, "clips through aac:256" },
        { "apple-music", "1 inter-sample clip through AAC 256", [] (Fichier& f) { f.juge.apercus[0].clipsInterEchantillons = 1; }, "clips through aac:256" },
        { "apple-music", "clips through another codec", [] (Fichier& f) { f.juge.apercus.insert (f.juge.apercus.begin(), { "mp3:320", -0.2, -16.0, 4, 9 }); }, "" },
        { "apple-music", "AAC 256 never decoded", [] (Fichier& f) { f.juge.apercus.clear(); }, "clips through aac:256" },
        { "youtube", "as delivered", rien, "" },
        { "youtube", "AAC at 96 kbit/s", [] (Fichier& f) { f.demande.debit = "96"; }, "format" },
        { "youtube", "in Opus", [] (Fichier& f) { f.sortie = "a.opus"; f.demande = D {}; }, "format" },
        { "youtube", "louder than its target", [] (Fichier& f) { f.juge.sonie = -13.0; }, "loudness" },
        { "apple-podcasts", "as delivered", rien, "" },
        { "apple-podcasts", "1 LU over its target, its tolerance", [] (Fichier& f) { f.juge.sonie = -15.0; }, "" },
        { "apple-podcasts", "1.2 LU under its target", [] (Fichier& f) { f.juge.sonie = -17.2; }, "loudness" },
        { "apple-podcasts", "MP3 at 96 kbit/s", [] (Fichier& f) { f.demande.debit = "96"; }, "format" },
        // A VBR quality names no bit rate to hold to the floor.
        { "apple-podcasts", "MP3 in VBR V2", [] (Fichier& f) { f.demande.debit = "v2"; }, "format" },
        { "apple-podcasts", "a WAV", [] (Fichier& f) { f.sortie = "a.wav"; f.demande = D { 24, {}, {}, {} }; }, "format" },
        { "apple-podcasts", "a peak at -0.5 dBTP", [] (Fichier& f) { f.juge.creteVraie = -0.5; }, "true peak" },
        { "ebu-r128", "as delivered", rien, "" },
        { "ebu-r128", "0.4 LU over", [] (Fichier& f) { f.juge.sonie = -22.6; }, "" },
        { "ebu-r128", "0.6 LU over", [] (Fichier& f) { f.juge.sonie = -22.4; }, "loudness" },
        { "ebu-r128", "at 44.1 kHz", [] (Fichier& f) { f.juge.taux = 44100.0; }, "format" },
        { "atsc-a85", "as delivered", rien, "" },
        { "atsc-a85", "1.9 LU over", [] (Fichier& f) { f.juge.sonie = -22.1; }, "" },
        { "atsc-a85", "2.1 LU over", [] (Fichier& f) { f.juge.sonie = -21.9; }, "loudness" },
        { "atsc-a85", "a peak at -1.9 dBTP", [] (Fichier& f) { f.juge.creteVraie = -1.9; }, "true peak" },
        { "acx", "as delivered", rien, "" },
        { "acx", "at -23.5 dB RMS", [] (Fichier& f) { f.juge.niveaux.rms = -23.5; }, "RMS" },
        { "acx", "at -17.5 dB RMS", [] (Fichier& f) { f.juge.niveaux.rms = -17.5; }, "RMS" },
        { "acx", "at the window's ends", [] (Fichier& f) { f.juge.niveaux.rms = -18.0; f.juge.niveaux.tonTete = 1.0; f.juge.niveaux.tonQueue = 5.0; }, "" },
        { "acx", "a sample at -2.9 dBFS", [] (Fichier& f) { f.juge.niveaux.creteEchantillon = -2.9; }, "sample peak" },
        // Its peaks are the samples': a true peak over -3 dBTP is no fault of an audiobook's.
        { "acx", "a true peak at -1 dBTP", [] (Fichier& f) { f.juge.creteVraie = -1.0; }, "" },
        { "acx", "a noise floor at -59 dB", [] (Fichier& f) { f.juge.niveaux.fondBruit = -59.0; }, "noise floor" },
        { "acx", "0.4 s of room tone at the head", [] (Fichier& f) { f.juge.niveaux.tonTete = 0.4; }, "room tone at the head" },
        { "acx", "1.1 s of room tone at the head", [] (Fichier& f) { f.juge.niveaux.tonTete = 1.1; }, "room tone at the head" },
        { "acx", "0.9 s of room tone at the tail", [] (Fichier& f) { f.juge.niveaux.tonQueue = 0.9; }, "room tone at the tail" },
        { "acx", "5.5 s of room tone at the tail", [] (Fichier& f) { f.juge.niveaux.tonQueue = 5.5; }, "room tone at the tail" },
        { "acx", "two hours and a minute", [] (Fichier& f) { f.juge.niveaux.duree = 121.0 * 60.0; }, "length" },
        { "acx", "MP3 at 320 kbit/s", [] (Fichier& f) { f.demande.debit = "320"; }, "format" },
        { "acx", "MP3 in VBR", [] (Fichier& f) { f.demande.debit = "v0"; }, "format" },
        { "acx", "MP3 at 48 kHz", [] (Fichier& f) { f.juge.taux = 48000.0; }, "format" },
    };
    // clang-format on
    for (const auto& c : cas)
    {
        // A fresh file for each case, so that changes never add up from one row to the next.
        auto f = conforme (c.profil);
        c.changer (f);
        // The format is worked out after the change, so a new extension, codec or bit rate reaches
        // the verdict.
        const auto v = hote::juger (demandeDe (c.profil), juge (f));
        // The whole list is compared, so an extra failing check breaks the case as surely as a
        // missing one.
        EXPECT_EQ (echecs (v), c.echec) << c.profil << ", " << c.nom << ": " << v.ligne();
        EXPECT_EQ (v.conforme(), juce::String (c.echec).isEmpty()) << c.profil << ", " << c.nom;
        EXPECT_EQ (v.profil, c.profil);
    }
}

TEST (Jugement, aMasterLouderThanSpotifysLevelIsHeldToTwoDecibelsUnderFullScale)
{
    struct Cas
    {
        // Without a value the request names the profile alone.
        std::optional<double> cible; // the target the render aimed at
        double sonie, crete;
        bool tient; // the true peak passes
    };
    const Cas cas[] = {
        { std::nullopt, -13.95, -1.5, true }, // at its level, within the meters' agreement
        { std::nullopt, -9.0, -1.5, false },
        { std::nullopt, -9.0, -2.05, true },
        { -9.0, -9.0, -1.5, false },
        { -9.0, -9.0, -2.0, true },
        { -16.0, -16.0, -1.5, true }, // quieter: -1 dBTP
    };
    for (const auto& c : cas)
    {
        auto f = conforme ("spotify");
        f.juge.sonie = c.sonie;
        f.juge.creteVraie = c.crete;
        auto d = demandeDe ("spotify");
        // The second number stays at -2.0 in each row that has a target, yet the -16 LUFS row must
        // pass with a peak of -1.5 dBTP: on this profile the limit depends on loudness, not on
        // that number.
        if (c.cible)
            d.visee = mirelda::autoreglage::Visee { *c.cible, -2.0, true };
        const auto v = hote::juger (d, juge (f));
        // Only the true peak is looked for in the list, because a file at -9 LUFS with no target
        // of its own may miss the loudness check as well.
        EXPECT_EQ (! echecs (v).contains ("true peak"), c.tient) << c.sonie << " LUFS at " << c.crete << " dBTP: " << v.ligne();
    }
}

// A target brings a loudness and a true peak check, a gain with a ceiling brings the true peak
// alone, and an empty request brings none. The loudness tolerance shows in the rows: -14.08 meets
// a target of -14, and -14.2 misses it.
TEST (Jugement, withoutAProfileTheVerdictIsTheTargetAndCeilingAskedAndSaysWhatAProfileLeavesUnchecked)
{
    using mirelda::autoreglage::Visee;
    struct Cas
    {
        const char* nom;
        std::function<void (hote::Requete&)> demander;
        double sonie, crete;
        // Listed apart from the failures, since a check that was skipped and one that passed look
        // the same in echec.
        const char* controles; // the checks made
        const char* echec;
    };
    // clang-format off
    const Cas cas[] = {
        { "nothing asked", [] (hote::Requete&) {}, -30.0, 0.0, "", "" },
        { "a target reached", [] (hote::Requete& r) { r.visee = Visee { -14.0, -1.0, true }; }, -14.08, -1.2, "loudness, true peak", "" },
        { "a target missed", [] (hote::Requete& r) { r.visee = Visee { -14.0, -1.0, true }; }, -14.2, -1.2, "loudness, true peak", "loudness" },
        { "a gain over its ceiling", [] (hote::Requete& r) { r.gain = 3.0; r.plafond = -1.5; }, -20.0, -1.4, "true peak", "true peak" },
        // An album's files keep their levels among the others: the batch judges the album's loudness.
        { "an album's file", [] (hote::Requete& r) { r.visee = Visee { -14.0, -1.0, true }; r.gain = 2.0; }, -16.0, -1.2, "true peak", "" },
        { "an album's file on a profile", [] (hote::Requete& r) { r.profil = "ebu-r128"; r.visee = Visee { -23.0, -1.0, true }; r.gain = 2.0; },
          -21.0, -1.2, "true peak, format", "" },
    };
    // clang-format on
    for (const auto& c : cas)
    {
        hote::Requete d;
        c.demander (d);
        // Its 48 kHz, 24-bit WAV satisfies the format check of the one row that names a profile.
        // That row's -21 LUFS is 2 LU over the -23 target and would fail if loudness were judged,
        // so its absence from the list matters.
        auto f = conforme ("ebu-r128");
        f.juge.sonie = c.sonie;
        f.juge.creteVraie = c.crete;
        const auto v = hote::juger (d, juge (f));
        juce::StringArray noms;
        for (const auto& k : v.controles)
            noms.add (k.nom);
        EXPECT_EQ (noms.joinIntoString (", "), c.controles) << c.nom;
        EXPECT_EQ (echecs (v), c.echec) << c.nom;
    }

    // What a profile requires but the measurements cannot tell is named in the line, and does not
    // stop the file from conforming.
    auto f = conforme ("atsc-a85");
    const auto v = hote::juger (demandeDe ("atsc-a85"), juge (f));
    EXPECT_TRUE (v.conforme());
    EXPECT_EQ (v.ligne(), "conforms to atsc-a85 (unchecked: dialogue-anchored loudness (the whole programme's is measured))");
    // -30 LUFS falls outside -24 plus or minus 2, so the line must give the measured value and the
    // accepted window, both to two decimals, and still end with the unchecked part.
    f.juge.sonie = -30.0;
    EXPECT_EQ (hote::juger (demandeDe ("atsc-a85"), juge (f)).ligne(),
               "does not conform to atsc-a85: loudness -30.00 LUFS, wanted -26.00 to -22.00 "
               "(unchecked: dialogue-anchored loudness (the whole programme's is measured))");
}
}
