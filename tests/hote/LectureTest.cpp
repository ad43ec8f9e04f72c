// The host's reader: what it reads of sound and damaged files, and what the commands say of them.
#include "Construits.h"
#include "Fichiers.h"
#include "commun/FichierAudio.h"
#include "hote/fichiers/Lecture.h"
#include "signaux/GenerateurSignal.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// A few seconds of the host's own test program, loud enough for any part of it to reach -20 LUFS.
juce::AudioBuffer<float> programme (double taux, double secondes, int canaux = 2)
{
    auto s = signaux::genererSignal (taux, secondes);
    s.setSize (canaux, s.getNumSamples(), true);
    return s;
}

// WAV and AIFF by JUCE's writers, FLAC by libsndfile's.
bool ecrire (juce::AudioFormat* format, const juce::File& fichier, const juce::AudioBuffer<float>& signal, double taux, int bits)
{
    if (format == nullptr)
        return outils::ecrireFlac (fichier, signal, taux, bits);
    fichier.deleteFile();
    auto flux = fichier.createOutputStream();
    if (flux == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> w (format->createWriterFor (flux.get(), taux, (unsigned) signal.getNumChannels(), bits, {}, 0));
    if (w == nullptr)
        return false;
    flux.release();
    return w->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples());
}

juce::MemoryBlock octets (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return m;
}

void ecrireOctets (const juce::File& f, const void* donnees, size_t taille) { f.replaceWithData (donnees, taille); }

// The first n bytes of a file, as a cut download or a full disk leaves it.
void couper (const juce::File& source, const juce::File& coupe, double part)
{
    const auto m = octets (source);
    ecrireOctets (coupe, m.getData(), (size_t) ((double) m.getSize() * part));
}

// A little-endian field of a WAV header set to v.
void poser (juce::MemoryBlock& m, size_t position, juce::uint32 v, int taille)
{
    for (int i = 0; i < taille; ++i)
        static_cast<juce::uint8*> (m.getData())[position + (size_t) i] = (juce::uint8) (v >> (8 * i));
}

// Where a chunk's size field is in a RIFF file (JUCE writes a JUNK chunk before "fmt ").
size_t taillePartie (const juce::MemoryBlock& m, const char* nom)
{
    const auto* o = static_cast<const char*> (m.getData());
    for (size_t p = 12; p + 8 <= m.getSize();)
    {
        const auto taille = (size_t) juce::ByteOrder::littleEndianInt (o + p + 4);
        if (std::memcmp (o + p, nom, 4) == 0)
            return p + 4;
        p += 8 + taille + (taille & 1);
    }
    ADD_FAILURE() << "no " << nom << " chunk";
    return 0;
}

// A FLAC whose STREAMINFO claims that many samples (36 bits), the rest as written.
void annoncerFlac (juce::MemoryBlock& m, juce::uint64 echantillons)
{
    // "fLaC", the block's 4-byte header, then 10 bytes before the 64 bits that end with the count.
    auto* o = static_cast<juce::uint8*> (m.getData()) + 18;
    juce::uint64 v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | o[i];
    v = (v & ~((juce::uint64 (1) << 36) - 1)) | echantillons;
    for (int i = 7; i >= 0; --i, v >>= 8)
        o[i] = (juce::uint8) v;
}

/** Runs the host, killed if it has not ended within a minute: a hang fails the test instead of
    stalling it. The outputs stay small (one-line errors), well within a pipe's buffer. */
int lancerAuPlus (const juce::StringArray& arguments, juce::String& texte)
{
    juce::StringArray ligne { juce::String (cheminHoteConstruit()) };
    ligne.addArray (arguments);
    if (arguments[0] == "render")
        ligne.addArray ({ "--module", moduleConstruit().getFullPathName() });
    juce::ChildProcess processus;
    if (! processus.start (ligne, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return -1;
    if (! processus.waitForProcessToFinish (60000))
    {
        processus.kill();
        texte = "(killed after a minute)";
        return -2;
    }
    texte = processus.readAllProcessOutput();
    return (int) processus.getExitCode();
}

juce::var rapportLu (const juce::File& f)
{
    juce::var v;
    EXPECT_TRUE (juce::JSON::parse (f.loadFileAsString(), v).wasOk()) << f.getFullPathName();
    return v;
}

juce::int64 longueurDe (const juce::File& f)
{
    std::unique_ptr<juce::AudioFormatReader> lecteur;
    if (outils::ouvrirFichierAudio (f, lecteur).failed())
        return -1;
    return lecteur->lengthInSamples;
}
}

// The reader gives what JUCE's own readers gave for the formats the host always took, to the bit,
// as libsndfile reads them too: the renders and every figure the host's tests hold depend on it.
TEST (Lecture, readsEveryFormatTheHostTookAsOtherReadersDoToTheBit)
{
    Dossier d;
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::AudioFormat* const flac = nullptr;
    struct Cas
    {
        juce::AudioFormat* format;
        const char* nom;
        int bits, canaux;
    };
    const Cas cas[] = {
        { &wav, "a.wav", 8, 2 },
        { &wav, "b.wav", 16, 2 },
        { &wav, "c.wav", 24, 2 },
        { &wav, "d.wav", 32, 2 },
        { &wav, "e.wav", 24, 1 },
        { &aiff, "f.aiff", 16, 2 },
        { &aiff, "g.aiff", 24, 1 },
        { flac, "h.flac", 16, 2 },
        { flac, "i.flac", 24, 1 },
        { flac, "j.flac", 24, 2 },
    };
    for (const auto& c : cas)
    {
        const auto f = d (c.nom);
        ASSERT_TRUE (ecrire (c.format, f, programme (44100.0, 0.5, c.canaux), 44100.0, c.bits)) << c.nom;
        // 32-bit WAVs are float; a float file keeps what it holds, NaN included, which reads as silence.
        juce::AudioBuffer<float> attendu;
        double taux = 0.0;
        ASSERT_TRUE (lireFichierAudio (f, attendu, taux).wasOk()) << c.nom;
        if (c.format != nullptr)
        {
            std::unique_ptr<juce::AudioFormatReader> juce (c.format->createReaderFor (f.createInputStream().release(), true));
            ASSERT_NE (juce, nullptr) << c.nom;
            juce::AudioBuffer<float> selonJuce ((int) juce->numChannels, (int) juce->lengthInSamples);
            juce->read (&selonJuce, 0, selonJuce.getNumSamples(), 0, true, true);
            ASSERT_EQ (selonJuce.getNumSamples(), attendu.getNumSamples()) << c.nom;
            int autres = 0;
            for (int k = 0; k < c.canaux; ++k)
                for (int i = 0; i < attendu.getNumSamples(); ++i)
                    autres += selonJuce.getSample (k, i) != attendu.getSample (k, i);
            EXPECT_EQ (autres, 0) << c.nom << ": libsndfile and JUCE read it alike";
        }

        hote::Lecture lecture;
        ASSERT_TRUE (lecture.ouvrir (f).wasOk()) << c.nom;
        ASSERT_EQ (lecture.getNbCanaux(), c.canaux) << c.nom;
        EXPECT_EQ (lecture.getTaux(), 44100.0);
        juce::AudioBuffer<float> lu (c.canaux, attendu.getNumSamples() + 1000);
        int n = 0;
        for (int m; (m = lecture.lire (juce::AudioBuffer<float> (lu.getArrayOfWritePointers(), c.canaux, n, 333).getArrayOfWritePointers(), 333)) > 0;)
            n += m;
        ASSERT_EQ (n, attendu.getNumSamples()) << c.nom;
        int differents = 0;
        for (int k = 0; k < c.canaux; ++k)
            for (int i = 0; i < n; ++i)
                differents += lu.getSample (k, i) != attendu.getSample (k, i);
        EXPECT_EQ (differents, 0) << c.nom << " (" << c.bits << "-bit)";
        EXPECT_FALSE (lecture.getTroncature().has_value()) << c.nom;
        EXPECT_TRUE (lecture.getEchec().wasOk()) << c.nom;
    }
}

// The gain is chosen on one pass and applied on another: a file that reads otherwise the second
// time (rewritten in place between them) fails instead of being rendered at a gain meant for
// other samples.
TEST (Lecture, aPassThatReadsOtherSamplesThanTheFirstFailsTheFile)
{
    Dossier d;
    ASSERT_TRUE (ecrireWav (d ("a.wav"), programme (48000.0, 0.5), 48000.0, 16));
    hote::Lecture lecture;
    ASSERT_TRUE (lecture.ouvrir (d ("a.wav")).wasOk());
    juce::AudioBuffer<float> bloc (2, 4096);
    const auto passe = [&] {
        lecture.rembobiner();
        juce::int64 n = 0;
        for (int m; (m = lecture.lire (bloc.getArrayOfWritePointers(), 4096)) > 0;)
            n += m;
        return n;
    };
    EXPECT_EQ (passe(), 24000);
    EXPECT_EQ (passe(), 24000);
    ASSERT_TRUE (lecture.getEchec().wasOk()) << "the same file reads the same";

    // One sample changed, the same length, the same inode.
    auto m = octets (d ("a.wav"));
    const auto donnees = taillePartie (m, "data") + 4;
    static_cast<juce::uint8*> (m.getData())[donnees + 20000] ^= 0x40;
    {
        juce::FileOutputStream flux (d ("a.wav"));
        ASSERT_TRUE (flux.openedOk());
        flux.setPosition (0);
        flux.write (m.getData(), m.getSize());
    }
    passe();
    EXPECT_TRUE (lecture.getEchec().failed());
    EXPECT_TRUE (lecture.getEchec().getErrorMessage().contains ("reads differently from one pass to the next")) << lecture.getEchec().getErrorMessage();
    EXPECT_EQ (lecture.lire (bloc.getArrayOfWritePointers(), 4096), 0) << "a failed reading gives nothing more";
}

// Damaged, truncated and impossible inputs through `render` and `analyse`: what each exits with,
// what it says, and that the output never holds more than the file did.
TEST (Lecture, damagedFilesAreRenderedAsFarAsTheyGoOrRefusedWithTheirReason)
{
    Dossier d;
    constexpr double taux = 44100.0;
    const auto source = programme (taux, 3.0);
    ASSERT_TRUE (outils::ecrireFlac (d ("entier.flac"), source, taux, 16));
    for (const auto& [nom, part] : { std::pair ("30.flac", 0.30), { "60.flac", 0.60 }, { "90.flac", 0.90 }, { "99.flac", 0.99 } })
        couper (d ("entier.flac"), d (nom), part);
    ASSERT_TRUE (ecrireWav (d ("entier.wav"), source, taux, 16));
    couper (d ("entier.wav"), d ("coupe.wav"), 0.5);

    // 19 KB of a WAV whose data chunk claims 4 GB.
    {
        auto m = octets (d ("entier.wav"));
        m.setSize (19000);
        poser (m, taillePartie (m, "data"), 0xFFFFFFF0u, 4);
        ecrireOctets (d ("enorme.wav"), m.getData(), m.getSize());
    }
    // A whole FLAC whose STREAMINFO claims 2^36 - 1 samples (about 18 days at 44.1 kHz).
    {
        auto m = octets (d ("entier.flac"));
        annoncerFlac (m, (juce::uint64 (1) << 36) - 1);
        ecrireOctets (d ("annonce.flac"), m.getData(), m.getSize());
    }
    // A FLAC damaged in its middle, with good frames after.
    {
        auto m = octets (d ("entier.flac"));
        auto* o = static_cast<juce::uint8*> (m.getData());
        for (size_t i = m.getSize() / 2; i < m.getSize() / 2 + 64; ++i)
            o[i] ^= 0x5a;
        ecrireOctets (d ("abime.flac"), m.getData(), m.getSize());
    }
    // A 7-bit WAV, and one whose header says 65535 channels.
    {
        auto m = octets (d ("entier.wav"));
        const auto fmt = taillePartie (m, "fmt ") + 4;
        auto sept = m;
        poser (sept, fmt + 14, 7, 2);
        ecrireOctets (d ("sept.wav"), sept.getData(), sept.getSize());
        poser (m, fmt + 2, 65535, 2);
        ecrireOctets (d ("canaux.wav"), m.getData(), m.getSize());
    }
    d ("dossier.wav").createDirectory();
    ASSERT_EQ (mkfifo (d ("tube.wav").getFullPathName().toRawUTF8(), 0600), 0);
    {
        juce::AudioBuffer<float> ton (2, (int) (0.05 * taux));
        for (int i = 0; i < ton.getNumSamples(); ++i)
            ton.setSample (0, i, 0.5f * std::sin ((float) i * 0.1f)), ton.setSample (1, i, ton.getSample (0, i));
        ASSERT_TRUE (ecrireWav (d ("ton.wav"), ton, taux, 16));
    }

    const juce::int64 entier = source.getNumSamples();
    struct Cas
    {
        const char* nom;
        int codeRendu; // render with a target of -20 LUFS
        const char* ditRendu;
        int codeBrut; // render without a target
        int codeAnalyse;
        const char* ditAnalyse;
    };
    const Cas cas[] = {
        { "30.flac", 3, "truncated at", 3, 3, "truncated at" },
        { "60.flac", 3, "truncated at", 3, 3, "truncated at" },
        { "90.flac", 3, "truncated at", 3, 3, "truncated at" },
        { "99.flac", 3, "truncated at", 3, 3, "truncated at" },
        { "coupe.wav", 3, "the file ends inside its audio data", 3, 3, "truncated at" },
        { "enorme.wav", 1, "too short, 0.107 s where a loudness takes at least 0.400 s", 3, 3, "too short: 0.107 s" },
        { "annonce.flac", 3, "of 68719476735 samples the header claims", 3, 3, "of 68719476735 samples" },
        { "abime.flac", 1, "damaged at", 1, 1, "damaged at" },
        { "sept.wav", 1, "a sample depth of 7 bits is not one this reader decodes", 1, 1, "7 bits" },
        { "canaux.wav", 1, "this one has 65535 channels", 1, 1, "65535 channels" },
        { "dossier.wav", 1, "it is a folder", 1, 1, "it is a folder" },
        { "tube.wav", 1, "not a regular file", 1, 1, "not a regular file" },
        { "ton.wav", 1, "too short, 0.050 s where a loudness takes at least 0.400 s", 0, 0, "too short: 0.050 s" },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        const auto entree = d (c.nom).getFullPathName();
        const auto sortie = d ("sortie.wav"), rapport = d ("rapport.json");
        sortie.deleteFile();
        rapport.deleteFile();
        juce::String texte;
        EXPECT_EQ (lancerAuPlus ({ "render", entree, sortie.getFullPathName(), "--cible", "-20", "--rapport", rapport.getFullPathName() }, texte),
                   c.codeRendu)
            << texte;
        EXPECT_TRUE (texte.contains (c.ditRendu)) << texte;
        EXPECT_EQ (texte.trim().contains ("\n"), c.codeRendu == 3) << "one line, and the target's before the truncation's: " << texte;
        if (c.codeRendu == 3)
        {
            // The gain was chosen on the audio the render reads: the clipping stays within the
            // 8 dB rule, and the target is met.
            const auto r = rapportLu (rapport);
            const auto lus = (juce::int64) r["truncated"]["samplesRead"];
            EXPECT_GT (lus, 0);
            EXPECT_LE (lus, entier);
            EXPECT_EQ (longueurDe (sortie), lus) << "the output holds what was read, nothing more";
            EXPECT_LE ((double) r["engine"]["maxClipDb"], 8.0);
            EXPECT_TRUE ((bool) r["target"]["reached"]) << texte;
            EXPECT_NEAR ((double) r["durationSeconds"], (double) lus / taux, 0.001);
        }
        else
            EXPECT_FALSE (sortie.exists()) << "a render that fails writes nothing";

        sortie.deleteFile();
        EXPECT_EQ (lancerAuPlus ({ "render", entree, sortie.getFullPathName() }, texte), c.codeBrut) << texte;
        if (c.codeBrut == 3)
        {
            EXPECT_TRUE (texte.contains ("truncated at")) << texte;
            EXPECT_GT (longueurDe (sortie), 0);
            EXPECT_LE (longueurDe (sortie), entier);
        }

        juce::String analyse;
        EXPECT_EQ (lancerAuPlus ({ "analyse", entree }, analyse), c.codeAnalyse) << analyse;
        EXPECT_TRUE (analyse.contains (c.ditAnalyse)) << analyse;
        if (c.codeAnalyse == 3 && juce::String (c.nom).endsWith (".flac"))
        {
            EXPECT_FALSE (analyse.contains ("Auto hears           0.0 s")) << "Auto hears the file's audio, not silence: " << analyse;
        }
    }
}
