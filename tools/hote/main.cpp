// orvane-hote: a headless host for Orvane.vst3 and Orvane.lv2.
//   orvane-hote info [--format vst3|lv2] [--module PATH]
//   orvane-hote render IN OUT [id=value ...] [--auto] [--block N] [--bits B] [--format vst3|lv2] [--module PATH]
//   orvane-hote analyse IN
//   orvane-hote signal OUT [--seconds S] [--rate R]
//   orvane-hote editor OUT.png [--light] [--scale N] [IN]
#include "hote/AnalyseFichier.h"
#include "hote/Editeur.h"
#include "hote/FichierAudio.h"
#include "hote/Info.h"
#include "hote/ModuleConstruit.h"
#include "hote/Rendu.h"
#include "hote/Signal.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <unistd.h>

namespace
{
// Prints the message on stderr and hands back exit code 1, so a command can end with one return
// statement. Code 1 means the command failed, while usage gives 2 for a badly formed command line.
int echec (const juce::String& message)
{
    std::cerr << "orvane-hote: " << message << std::endl;
    return 1;
}

int usage()
{
    std::cerr << "usage: orvane-hote info [--format vst3|lv2] [--module PATH]\n"
                 "       orvane-hote render IN OUT [id=value ...] [--auto] [--block N] [--bits B] [--format vst3|lv2] [--module PATH]\n"
                 "       orvane-hote analyse IN\n"
                 "       orvane-hote signal OUT [--seconds S] [--rate R]\n"
                 "       orvane-hote editor OUT.png [--light] [--scale N] [IN]\n"
                 "parameter IDs: entree (dB), plafond (dBTP), caractere (%), douceur (%), delta (0 or 1)\n";
    return 2;
}

// The command line after the command name, sorted by lire. Options are keyed by their name without
// the dashes and keep their value as text, so each command converts and checks what it uses.
struct Arguments
{
    juce::StringArray positionnels;
    juce::StringPairArray options;
    bool automatique = false; // --auto
    bool clair = false;       // --light
};

bool lire (int argc, char** argv, Arguments& a)
{
    for (int i = 2; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--auto")
            a.automatique = true;
        else if (arg == "--light")
            a.clair = true;
        else if (arg.startsWith ("--"))
        {
            // Any dashed word other than the two switches needs a value after it. As the last word
            // it has none, and main then shows the usage.
            if (i + 1 >= argc)
                return false;
            a.options.set (arg.substring (2), argv[++i]);
        }
        else
            a.positionnels.add (arg);
    }
    return true;
}

/** The module to load: --module's path, whose extension tells its format; else the module of the
    format --format names (VST3 by default) from the variable ORVANE_VST3 or ORVANE_LV2, installed
    beside this program (PREFIX/lib/vst3 or PREFIX/lib/lv2 for PREFIX/bin/orvane-hote), or made by
    this build. */
juce::Result module (const Arguments& a, juce::File& chemin)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // Empty when the name is not a known format, which is refused even if --module is also given.
    auto format = hote::formatNomme (a.options.getValue ("format", "vst3"));
    if (! format)
        return juce::Result::fail ("--format must be vst3 or lv2");

    if (a.options.containsKey ("module"))
    {
        chemin = cwd.getChildFile (a.options["module"]);
        // Compared only when --format was typed: otherwise the vst3 default would reject an .lv2
        // path. An extension of no known format gives an empty optional, which differs from any
        // format and so fails the comparison too.
        const auto sienne = hote::formatDuModule (chemin);
        if (a.options.containsKey ("format") && sienne != format)
            return juce::Result::fail ("--module " + chemin.getFileName() + " is not a module of the format --format names");
        return juce::Result::ok();
    }

    const bool vst3 = *format == hote::Format::vst3;
    // The first source that applies wins: the variable, then the installed copy, then the build's
    // own. A variable set to nothing counts as unset, and a relative path in it starts from the
    // working directory.
    if (const auto env = juce::SystemStats::getEnvironmentVariable (vst3 ? "ORVANE_VST3" : "ORVANE_LV2", {}); env.isNotEmpty())
        chemin = cwd.getChildFile (env);
    else if (const auto installe = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory()
                                       .getSiblingFile ("lib").getChildFile (vst3 ? "vst3/Orvane.vst3" : "lv2/Orvane.lv2");
             installe.exists())
        chemin = installe;
    else
        chemin = juce::File (cheminModuleConstruit (*format));
    return juce::Result::ok();
}

// Accepts digits alone, so signs, spaces and decimals fail. Nine digits at most keeps the value
// within an int: 999999999 fits, while ten digits might not. On failure valeur keeps what it had.
bool entier (const juce::String& texte, int& valeur)
{
    if (! texte.containsOnly ("0123456789") || texte.isEmpty() || texte.length() > 9)
        return false;
    valeur = texte.getIntValue();
    return true;
}

// Redraws one line by returning to its start. A fraction of 0.5 gives 20 marks, 20 dots and 50%.
// The fraction must stay within 0 to 1, or one of the two lengths would turn negative and become a
// huge size.
void afficherProgression (double fraction)
{
    const int largeur = 40;
    const int plein = (int) (fraction * largeur);
    std::cerr << "\r[" << std::string ((size_t) plein, '#') << std::string ((size_t) (largeur - plein), '.') << "] "
              << (int) (fraction * 100.0) << "%" << std::flush;
}

// Gathers the settings in order, Auto's and then the typed ones, finds the module and leaves the
// rendering to hote::rendre.
int rendu (const Arguments& a)
{
    if (a.positionnels.size() < 2)
        return usage();

    hote::OptionsRendu options;
    if (a.options.containsKey ("block") && (! entier (a.options["block"], options.tailleBloc) || options.tailleBloc < 1))
        return echec ("--block needs a whole number of samples, at least 1");
    if (a.options.containsKey ("bits") && ! entier (a.options["bits"], options.bits))
        return echec ("--bits needs 16, 24 or 32");

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    if (a.automatique)
    {
        // What one click on Auto would set, applied before the values given on the line.
        hote::AnalyseFichier analyse;
        // A file that cannot be analysed and one for which Auto declines to set anything both stop
        // here, before a module is loaded or the output touched.
        if (auto r = hote::analyserFichier (cwd.getChildFile (a.positionnels[0]), analyse); r.failed())
            return echec (r.getErrorMessage());
        const auto& reponse = analyse.autoReglage;
        if (! reponse.applique)
            return echec (reponse.message);
        // Turned into text so that Auto's values take the same path through reglerParametres as
        // typed ones.
        for (const auto& [id, valeur] : reponse.reglages)
            options.parametres.emplace_back (id, juce::String (valeur));
        std::cout << reponse.message << std::endl;
    }

    // The first two positional arguments are the input and output files. Settings are applied in
    // list order, so a typed value overrides Auto's: entree=6 from Auto followed by entree=3
    // leaves 3.
    for (int i = 2; i < a.positionnels.size(); ++i)
    {
        const auto& p = a.positionnels[i];
        if (! p.contains ("="))
            return echec ("expected id=value, got \"" + p + "\"");
        // Splits at the first equals sign; whether the ID exists and the value is a number is
        // checked later, once the module is loaded.
        options.parametres.emplace_back (p.upToFirstOccurrenceOf ("=", false, false), p.fromFirstOccurrenceOf ("=", false, false));
    }

    juce::File greffon;
    if (auto r = module (a, greffon); r.failed())
        return echec (r.getErrorMessage());

    // Without a terminal the callback is empty and rendre skips it, which keeps carriage returns
    // out of redirected logs.
    const bool terminal = isatty (STDERR_FILENO) != 0;
    const auto r = hote::rendre (greffon, cwd.getChildFile (a.positionnels[0]), cwd.getChildFile (a.positionnels[1]), options,
                                 terminal ? std::function<void (double)> (afficherProgression) : nullptr);
    // The bar leaves the cursor on its own line, so this comes before any error message.
    if (terminal)
        std::cerr << std::endl;
    return r.wasOk() ? 0 : echec (r.getErrorMessage());
}

int analyse (const Arguments& a)
{
    if (a.positionnels.size() != 1)
        return usage();

    hote::AnalyseFichier analyse;
    if (auto r = hote::analyserFichier (juce::File::getCurrentWorkingDirectory().getChildFile (a.positionnels[0]), analyse); r.failed())
        return echec (r.getErrorMessage());

    std::cout << "Integrated loudness  "
              << (analyse.sonieValide ? juce::String (analyse.sonie, 1) + " LUFS" : juce::String ("not measurable (silence)")) << '\n'
              << "True peak            " << juce::String (analyse.creteVraie, 1) << " dBTP\n"
              << "Auto hears           " << juce::String (analyse.autoReglage.secondesEntendues, 1) << " s of non-silent audio\n"
              << "Auto                 " << analyse.autoReglage.message << '\n';
    // Written as id=value pairs, the form the render command takes, so the line can be pasted
    // there.
    if (analyse.autoReglage.applique)
    {
        std::cout << "Settings            ";
        for (const auto& [id, valeur] : analyse.autoReglage.reglages)
            std::cout << ' ' << id << '=' << juce::String (valeur);
        std::cout << '\n';
    }
    std::cout << std::flush;
    return 0;
}

int signal (const Arguments& a)
{
    if (a.positionnels.size() != 1)
        return usage();
    // Text that is not a number reads as 0, which the range check below refuses for both values.
    const double secondes = a.options.getValue ("seconds", "4").getDoubleValue();
    const double taux = a.options.getValue ("rate", "48000").getDoubleValue();
    // Testing for the accepted range and negating it also refuses a NaN, which fails every
    // comparison.
    if (! (secondes > 0.0 && secondes <= 3600.0) || ! hote::tauxAccepte (taux))
        return echec ("--seconds must be in (0, 3600] and --rate in [8000, 384000]");

    const auto sortie = juce::File::getCurrentWorkingDirectory().getChildFile (a.positionnels[0]);
    const auto signal = hote::genererSignal (taux, secondes);
    // The target is replaced only after a complete write, so a failure on the way leaves an
    // existing file as it was.
    juce::TemporaryFile temporaire (sortie);
    {
        // The enclosing block destroys the writer, which completes and closes the file, before the
        // temporary file is moved over the target.
        auto flux = temporaire.getFile().createOutputStream();
        if (flux == nullptr)
            return echec ("cannot write " + sortie.getFullPathName());
        std::unique_ptr<juce::AudioFormatWriter> ecrivain (juce::WavAudioFormat().createWriterFor (flux.get(), taux, 2, 32, {}, 0));
        if (ecrivain == nullptr)
            return echec ("cannot write " + sortie.getFullPathName());
        // The writer now owns the stream; keeping it here as well would delete it twice. Until the
        // writer exists, flux still frees it on the error path.
        flux.release();
        if (! ecrivain->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples()))
            return echec ("cannot write " + sortie.getFullPathName());
    }
    return temporaire.overwriteTargetFileWithTemporary() ? 0 : echec ("cannot move the result to " + sortie.getFullPathName());
}

// The image comes first and the optional audio file second, unlike render, where the input leads.
int editeur (const Arguments& a)
{
    if (a.positionnels.size() < 1 || a.positionnels.size() > 2)
        return usage();

    hote::OptionsEditeur options;
    options.sombre = ! a.clair;
    if (a.options.containsKey ("scale")
        && (! entier (a.options["scale"], options.echelle) || options.echelle < 1 || options.echelle > 4))
        return echec ("--scale needs a whole number from 1 to 4");

    // Without a file, the test program, long enough for Auto's six seconds and a little more.
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // Rate of the generated program; with an audio file, lireFichierAudio receives this variable
    // to fill in along with the samples.
    double taux = 48000.0;
    juce::AudioBuffer<float> signal;
    if (a.positionnels.size() == 2)
    {
        if (auto r = hote::lireFichierAudio (cwd.getChildFile (a.positionnels[1]), signal, taux); r.failed())
            return echec (r.getErrorMessage());
    }
    else
        signal = hote::genererSignal (taux, 8.0);

    const auto r = hote::peindreEditeur (signal, taux, options, cwd.getChildFile (a.positionnels[0]));
    return r.wasOk() ? 0 : echec (r.getErrorMessage());
}
}

int main (int argc, char** argv)
{
    // Declared first so that it is destroyed last: JUCE's message loop and GUI classes, which
    // hosted plug-ins and the editor rely on, need it alive throughout.
    juce::ScopedJuceInitialiser_GUI juce;
    Arguments a;
    // The count is tested first, which guarantees that argv[1] exists when it is read below.
    if (argc < 2 || ! lire (argc, argv, a))
        return usage();

    const juce::String commande (argv[1]);
    if (commande == "info")
    {
        juce::File greffon;
        auto r = module (a, greffon);
        // One result carries either failure, finding the module or reading it, to the same exit.
        if (r.wasOk())
            r = hote::ecrireInfo (greffon, std::cout);
        return r.wasOk() ? 0 : echec (r.getErrorMessage());
    }
    if (commande == "render")
        return rendu (a);
    if (commande == "analyse")
        return analyse (a);
    if (commande == "signal")
        return signal (a);
    if (commande == "editor")
        return editeur (a);
    return usage();
}
