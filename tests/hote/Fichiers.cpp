/*
 * Runs the programs under test and turns what they print or write into values a test can compare.
 * The host's launchers build on one another: `lancerHote` adds the module and calls
 * `executerHote`, which puts the executable first and calls `executer`, where the process is
 * started. Audio is read back either through the ffmpeg command or through the project's own
 * reader, and a synthetic chapter serves as input.
 */
#include "Fichiers.h"
#include "signaux/Niveaux.h"

#include "Construits.h"

#include "commun/FichierAudio.h"

#include <utility>

int executer (const juce::StringArray& ligne, juce::String& texte, Flux flux)
{
    const int flags = flux == Flux::sortie    ? juce::ChildProcess::wantStdOut
                      : flux == Flux::erreurs ? juce::ChildProcess::wantStdErr
                                              : juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr;
    juce::ChildProcess processus;
    if (! processus.start (ligne, flags))
        return -1;
    // Reading comes before waiting: it lasts until the child closes its output, whereas a child
    // that filled the pipe while nobody read would never finish. The two-minute limit therefore
    // counts only from the end of the output.
    texte = processus.readAllProcessOutput();
    processus.waitForProcessToFinish (120000);
    return (int) processus.getExitCode();
}

juce::String sansAssertions (const juce::String& texte)
{
    juce::StringArray lignes;
    for (const auto& l : juce::StringArray::fromLines (texte))
        if (! l.startsWith ("JUCE Assertion failure"))
            lignes.add (l);
    return lignes.joinIntoString ("\n");
}

int executerHote (const juce::StringArray& arguments, juce::String& texte, Flux flux)
{
    juce::StringArray ligne { juce::String (cheminHoteConstruit()) };
    ligne.addArray (arguments);
    return executer (ligne, texte, flux);
}

int lancerHote (const juce::StringArray& arguments, juce::String& texte, hote::Format format, Flux flux)
{
    juce::StringArray ligne (arguments);
    // Added last, so the caller's command word stays the first argument.
    ligne.addArray ({ "--module", moduleConstruit (format).getFullPathName() });
    return executerHote (ligne, texte, flux);
}

std::unique_ptr<juce::AudioPluginInstance> chargerConstruit (hote::Format format, double taux, int bloc)
{
    juce::String erreur;
    auto instance = hote::chargerModule (moduleConstruit (format), taux, bloc, erreur);
    // An EXPECT, as a fatal assertion cannot be used in a function that returns a value; the
    // caller still receives the null.
    EXPECT_NE (instance, nullptr) << erreur;
    return instance;
}

juce::AudioBuffer<float> decoderStereoParFFmpeg (const juce::File& fichier)
{
    const auto brut = fichier.getSiblingFile (fichier.getFileName() + ".f32");
    juce::String sortie;
    EXPECT_EQ (executer ({ "ffmpeg", "-v", "error", "-y", "-i", fichier.getFullPathName(), "-ac", "2", "-f", "f32le", "-c:a", "pcm_f32le",
                           brut.getFullPathName() },
                         sortie),
               0)
        << sortie;
    juce::MemoryBlock octets;
    brut.loadFileAsData (octets);
    brut.deleteFile();
    // Frames are two interleaved 4-byte floats, so 80 bytes make 10 frames; with no data the
    // buffer has no samples.
    const int n = (int) (octets.getSize() / (2 * sizeof (float)));
    juce::AudioBuffer<float> b (2, n);
    const auto* x = static_cast<const float*> (octets.getData());
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 2; ++c)
            b.setSample (c, i, x[2 * i + c]);
    return b;
}

juce::Result lireFichierAudio (const juce::File& fichier, juce::AudioBuffer<float>& signal, double& taux)
{
    std::unique_ptr<juce::AudioFormatReader> lecteur;
    if (auto r = outils::ouvrirFichierAudio (fichier, lecteur); r.failed())
        return r;
    // The reader's length is 64-bit but a buffer's is an int, so this must precede the casts
    // below.
    if (lecteur->lengthInSamples > std::numeric_limits<int>::max())
        return juce::Result::fail ("file too long: " + fichier.getFullPathName());

    const int canaux = (int) lecteur->numChannels;
    signal.setSize (canaux, (int) lecteur->lengthInSamples);
    lecteur->read (&signal, 0, signal.getNumSamples(), 0, true, canaux > 1);
    taux = lecteur->sampleRate;
    return juce::Result::ok();
}

std::vector<juce::StringArray> lireCsv (const juce::String& texte)
{
    // Starts with one empty row, so `back()` is valid from the first character.
    std::vector<juce::StringArray> lignes (1);
    juce::String champ;
    bool entreGuillemets = false;
    for (auto p = texte.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        // Inside quotes a doubled quote is one literal quote, and `++p` skips its second half.
        // This test must precede the toggle below: `"a ""b"", c",d` gives the fields `a "b", c`
        // and `d`.
        if (entreGuillemets && c == '"' && p[1] == '"')
            champ << (++p, '"');
        else if (c == '"')
            entreGuillemets = ! entreGuillemets;
        else if (c == ',' && ! entreGuillemets)
            lignes.back().add (std::exchange (champ, {}));
        else if (c == '\r' && p[1] == '\n' && ! entreGuillemets)
        {
            ++p;
            lignes.back().add (std::exchange (champ, {}));
            lignes.emplace_back();
        }
        else
            champ << juce::String::charToString (c);
    }
    // A text that does not end its last row with CRLF still has that row's last field.
    if (champ.isNotEmpty() || ! lignes.back().isEmpty())
        lignes.back().add (champ);
    // Text ending in CRLF has opened a row that never got a field; empty text likewise yields no
    // rows.
    if (lignes.back().isEmpty())
        lignes.pop_back();
    return lignes;
}

juce::AudioBuffer<float> chapitre (double taux, double tete, double voixSecondes, double queue, double fondDb, double voixDb)
{
    const auto n = [&] (double s) { return (int) std::lround (s * taux); };
    // Each part is rounded on its own, so the total is exactly the sum of the offsets used below.
    const int total = n (tete) + n (voixSecondes) + n (queue);
    auto b = signaux::bruitBlancGaussien (1, taux, (double) total / taux, fondDb);
    // A sine's RMS is its peak less 3.01 dB.
    const auto voix = signaux::sinusParPaliers (1, taux, 220.0, { { (double) n (voixSecondes) / taux, voixDb + 3.0103 } });
    // Adds to the noise rather than replacing it. At 48 kHz with 1 s of head and 2 s of voice, the
    // sine covers samples 48000 to 143999.
    b.addFrom (0, n (tete), voix, 0, 0, std::min (voix.getNumSamples(), n (voixSecondes)));
    return b;
}
