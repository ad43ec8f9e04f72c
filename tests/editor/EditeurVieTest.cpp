// The editor's life beside a running instance: opened and closed while audio plays and the Auto
// worker computes, opened in the middle of a listening, following the system's theme.
#include "parametres/TexteFrancais.h"
#include "helpers/EditeurFixture.h"

#include <atomic>
#include <thread>

namespace
{
using mirelda::autoreglage::Auto;
using mirelda::autoreglage::Resultat;

// Looks at direct children alone and stops at the first match. The pointer still belongs to the
// editor, so it is good only while that editor is open.
juce::TooltipWindow* tooltips (juce::Component& editor)
{
    for (auto* c : editor.getChildren())
        if (auto* t = dynamic_cast<juce::TooltipWindow*> (c))
            return t;
    return nullptr;
}
}

TEST_F (EditorFixture, opensAndClosesTwoHundredTimesWhileAudioRunsTheAutoAppliesAndTheHostAutomates)
{
    // The analysis holds until half the editors have come and gone: the worker computes during
    // the first half, and its result is applied, as host-visible edits, during the second.
    std::atomic<bool> hold { true };
    // The one setting returned, entree at 3, is read back at the end of the test. The automation
    // thread leaves entree alone, so nothing there overwrites it.
    processor.controleurAuto.analyse = [&hold] (const juce::AudioBuffer<float>&, double) {
        while (hold.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        return Resultat { { { ids::entree, 3.0f } }, "Auto : fait.", {} };
    };

    std::atomic<bool> running { true };
    std::thread audio ([this, &running] {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        for (int n = 0; running.load(); ++n)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (c, i, 0.8f * std::sin (0.05f * float (n * blockSize + i)));
            // Counting samples across blocks, n * blockSize + i, keeps the sine's phase running on
            // from one block to the next.
            processor.processBlock (block, midi);
        }
    });

    // Host automation, from a thread of the host's own, on the parameters the knobs show.
    std::thread automation ([this, &running] {
        auto& douceur = *processor.parametres.getParameter (ids::douceur);
        auto& plafond = *processor.parametres.getParameter (ids::plafond);
        for (int n = 0; running.load(); ++n)
        {
            // The values sweep 0 to 0.99 in 100 steps here and 0 to 1 in 61 steps below. The two
            // cycles differ in length, so the pair keeps shifting instead of repeating every
            // sweep.
            douceur.setValueNotifyingHost ((float) (n % 100) / 100.0f);
            plafond.setValueNotifyingHost ((float) (n % 61) / 60.0f);
            std::this_thread::yield();
        }
    });

    auto& controller = processor.controleurAuto;
    controller.clic (processor.parametres);
    // The test calls timerCallback itself before each reading of the state. The audio thread has
    // to be running already, since the listening advances on the blocks it plays.
    ASSERT_TRUE (waitUntil ([&] { controller.timerCallback(); return controller.lireEtat() != Auto::Ecoute; }));
    // Calcul is certain here only because `hold` is still true: the analysis cannot return, so no
    // result can have been applied yet.
    ASSERT_EQ (controller.lireEtat(), Auto::Calcul);

    for (int i = 0; i < 200; ++i)
    {
        if (i == 100)
            hold = false;
        open();
        tick();
        controller.timerCallback();
        // Drawn on every 25th turn, from 0 to 175, so eight times: four while the worker is held
        // and four after its release.
        if (i % 25 == 0)
            render();
        // Destroys the editor while the processor, the controller and both threads carry on. The
        // next turn opens a new one on the same state.
        editor.reset();
    }
    // The result may still be pending after the last editor has closed, so the controller is
    // driven until it has been applied.
    EXPECT_TRUE (waitUntil ([&] { controller.timerCallback(); return controller.lireEtat() == Auto::Applique; }));
    // Cleared before the joins, since both loops end only on this flag. Both threads must be
    // joined before their std::thread objects are destroyed, or the program terminates.
    running = false;
    audio.join();
    automation.join();

    EXPECT_FLOAT_EQ (parameter (ids::entree), 3.0f);
    // This editor is created after the Auto was applied, so its button has to take the undo text
    // from the controller's present state.
    open();
    EXPECT_EQ (child<OrvaneEditor::BoutonAuto> ("auto").texteBouton, "ANNULER L'AUTO");
}

TEST_F (EditorFixture, anEditorOpenedMidListeningShowsTheListeningAtOnce)
{
    processor.controleurAuto.clic (processor.parametres);
    play (2.0, 0.5f);
    // No tick comes between opening and the checks, so what they read was set by the opening
    // itself.
    open();
    const auto& key = child<OrvaneEditor::BoutonAuto> ("auto");
    // The literal is cut before COUTE because C is a hexadecimal digit and would otherwise be read
    // as part of the \x89 escape.
    EXPECT_EQ (key.texteBouton, texteUtf8 ("\xc3\x89"
                                           "COUTE\xe2\x80\xa6 4 s"));
    EXPECT_EQ (key.etatAffiche, Auto::Ecoute);
    // Two seconds played with four left make a listening of six: 2 / 6 is one third.
    EXPECT_NEAR (key.progressionAffichee, 1.0f / 3.0f, 0.01f);
}

TEST_F (EditorFixture, theThemeFollowsTheSystemWithinASecondWithItsTooltipColours)
{
    open();
    auto* tips = tooltips (*editor);
    ASSERT_NE (tips, nullptr);
    // A fresh look-and-feel under the dark scheme supplies the expected colours, so the last check
    // needs no values written out.
    juce::LookAndFeel_V4 darkReference;
    darkReference.setColourScheme (juce::LookAndFeel_V4::getDarkColourScheme());
    const int ids[] = { juce::TooltipWindow::backgroundColourId, juce::TooltipWindow::textColourId,
                        juce::TooltipWindow::outlineColourId };

    darkMode = false;
    // One tick short of the poll: the system is already light, but the palette must still be the
    // dark one. The single tick after it makes the change.
    for (int i = 0; i < 29; ++i)
        tick();
    EXPECT_EQ (paletteCourante, &paletteSombre) << "the poll runs every 30 ticks";
    tick();
    EXPECT_EQ (paletteCourante, &paletteClaire);
    EXPECT_EQ (tips->findColour (juce::TooltipWindow::backgroundColourId).getARGB(), 0xffffffffu);
    EXPECT_EQ (tips->findColour (juce::TooltipWindow::textColourId).getARGB(), 0xff17151fu);
    EXPECT_EQ (tips->findColour (juce::TooltipWindow::outlineColourId).getARGB(), 0xffcbc8d8u);

    darkMode = true;
    // A full period again, since the last poll fell on the tick just before the light checks.
    for (int i = 0; i < 30; ++i)
        tick();
    EXPECT_EQ (paletteCourante, &paletteSombre);
    for (const int id : ids)
        EXPECT_EQ (tips->findColour (id), darkReference.findColour (id)) << "the dark scheme is set again in full";
}

TEST_F (EditorFixture, thePluginOpensItsOwnEditorAtItsFixedSize)
{
    ASSERT_TRUE (processor.hasEditor());
    // createEditor hands ownership to its caller, hence the unique_ptr. It is local to the test,
    // so the editor goes before the fixture's processor.
    std::unique_ptr<juce::AudioProcessorEditor> own (processor.createEditor());
    ASSERT_NE (dynamic_cast<OrvaneEditor*> (own.get()), nullptr);
    EXPECT_EQ (own->getBounds(), juce::Rectangle<int> (0, 0, 940, 520));
    EXPECT_FALSE (own->isResizable());
}
