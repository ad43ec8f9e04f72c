/*
 * Plays a looping track through a live processor, clicks Auto once and paints the editor when the
 * answer has been on show for a while. Each turn of the loop fills one block, processes it, moves
 * the simulated clock on, which fires the controller's and the editor's timers, and then waits for
 * any analysis under way. Failures of the rate, the layout or the source return before anything is
 * painted.
 */
#include "hote/hebergement/Editeur.h"
#include "hote/fichiers/EcritureAtomique.h"
#include "hote/fichiers/Taux.h"
#include "hote/hebergement/EcouteAuto.h"
#include "hote/hebergement/Minuteries.h"

#include "editor/OrvaneEditor.h"
#include "processor/OrvaneProcessor.h"

namespace hote
{
namespace
{
constexpr double periodeEditeurMs = 33.0;

// How long the track plays on once Auto has answered (about a second), so that the meters show it
// with Auto's settings.
constexpr double secondesApresAuto = 1.1;
}

juce::Result peindreEditeur (const Source& enBoucle, double taux, int canaux, const OptionsEditeur& options,
                             const juce::File& sortie)
{
    using mirelda::autoreglage::Auto;

    if (! tauxAccepte (taux))
        return juce::Result::fail ("sample rate " + juce::String (taux) + " Hz is outside " + tauxAcceptes());

    Minuteries minuteries;
    OrvaneProcessor processeur;
    const auto ensemble = juce::AudioChannelSet::canonicalChannelSet (canaux);
    juce::AudioProcessor::BusesLayout disposition;
    disposition.inputBuses.add (ensemble);
    disposition.outputBuses.add (ensemble);
    // The layout is settled before the rate and the preparation below, which depend on the number
    // of channels.
    if (! processeur.setBusesLayout (disposition))
        return juce::Result::fail ("the plug-in refuses a " + ensemble.getDescription() + " layout");
    // As a host does: the rate and block size first (the editor reads the rate back), then prepare.
    processeur.setRateAndBufferSizeDetails (taux, tailleBlocHote);
    processeur.prepareToPlay (taux, tailleBlocHote);

    auto& controleur = processeur.controleurAuto;
    // The controller, the editor and the timers share this one clock, and it must be in place
    // before the click, so that the listening is timed from the track's start.
    controleur.horloge = [&minuteries] { return minuteries.maintenantMs; };
    const bool sombre = options.sombre;
    OrvaneEditor editeur ({ processeur, processeur.parametres, processeur.moteur.mesures, processeur.moteur.latence,
                            processeur.moteur.nbEtages, controleur },
                          { [&minuteries] { return minuteries.maintenantMs; }, [sombre] { return sombre; } });
    minuteries.ajouter (Auto::periodeMs, [&controleur] { controleur.timerCallback(); });
    minuteries.ajouter (periodeEditeurMs, [&editeur] { editeur.timerCallback(); });

    // What a click on the editor's Auto key does.
    controleur.clic (processeur.parametres);

    juce::AudioBuffer<float> bloc (canaux, tailleBlocHote);
    juce::MidiBuffer midi;
    double finMs = -1.0; // set once Auto has answered
    // The end is unknown until Auto answers: if that happens at 12000 ms, the track plays on until
    // the clock reaches 13100 ms.
    while (finMs < 0.0 || minuteries.maintenantMs < finMs)
    {
        // The source may give fewer samples than asked at the track's end, so it is read again
        // until the block is full: a track shorter than a block is simply repeated within it.
        for (int rempli = 0; rempli < tailleBlocHote;)
        {
            // In mono, canaux - 1 is 0 and both pointers name the same channel; in stereo they are
            // left and right.
            float* canauxBloc[2] = { bloc.getWritePointer (0, rempli), bloc.getWritePointer (canaux - 1, rempli) };
            const int n = enBoucle (canauxBloc, tailleBlocHote - rempli);
            // A looping source gives nothing only when it has nothing to give; without this exit
            // the filling would never end.
            if (n == 0)
                return juce::Result::fail ("the audio holds no samples");
            rempli += n;
        }
        processeur.processBlock (bloc, midi);
        minuteries.avancer (1000.0 * tailleBlocHote / taux);

        // The track's clock stands still while the worker analyses: a slow machine changes nothing.
        attendreAnalyse (controleur);
        // With the analysis over, any state but listening is an answer, a failure as much as an
        // applied result. The end is set just once, at the first answer.
        if (finMs < 0.0 && controleur.lireEtat() != Auto::Ecoute)
            finMs = minuteries.maintenantMs + 1000.0 * secondesApresAuto;
    }

    const int e = options.echelle;
    juce::Image image (juce::Image::ARGB, editeur.getWidth() * e, editeur.getHeight() * e, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        // The editor keeps its size in points and is drawn larger: at a scale of 2, a point covers
        // 2 by 2 pixels of the image sized above.
        g.addTransform (juce::AffineTransform::scale ((float) e));
        editeur.paintEntireComponent (g, true);
    }
    return ecrirePng (image, sortie);
}

juce::Result peindreEditeur (const juce::AudioBuffer<float>& signal, double taux, const OptionsEditeur& options,
                             const juce::File& sortie)
{
    return peindreEditeur (mirelda::autoreglage::depuisTampon (signal, signal.getNumChannels(), true), taux, signal.getNumChannels(), options, sortie);
}
}
