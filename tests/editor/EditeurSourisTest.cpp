// Gestures on the real components, through synthesized mouse events: what the host sees of them
// (values and change gestures) and what the keys show.
#include "parametres/TexteFrancais.h"
#include "helpers/EditeurFixture.h"

namespace
{
using mirelda::autoreglage::Auto;

// Counts the change gestures the host is told of.
struct GestureCounter : juce::AudioProcessorListener
{
    // Both callbacks are pure virtual in the listener interface, so they need a body even though
    // only gestures are counted here.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    // Begins and ends are counted apart, so a gesture that is opened and never closed shows as a
    // difference between the two.
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended; }
    int begun = 0, ended = 0;
};

}

// Adds a gesture counter to the fixture and calls the components' mouse handlers directly. The
// tests therefore choose the target and the coordinates themselves.
class EditorMouse : public EditorFixture
{
protected:
    EditorMouse()
    {
        open();
        // Registered after open(), so the counter hears nothing of what happens while the editor
        // is being opened.
        processor.addListener (&gestures);
    }
    // The counter is destroyed before the base class, so it has to leave the processor's listener
    // list here or the processor would keep a dangling pointer.
    ~EditorMouse() override { processor.removeListener (&gestures); }

    /** Presses, drags through the given points and releases, all in `target`'s coordinates. */
    static void drag (juce::Component& target, juce::Point<float> from, std::initializer_list<juce::Point<float>> path)
    {
        // Every event of one drag carries `from` as its second point: the press position stays
        // fixed while the first point moves.
        target.mouseDown (mouseEvent (target, from, from));
        auto last = from;
        for (const auto p : path)
        {
            target.mouseDrag (mouseEvent (target, p, from));
            last = p;
        }
        // The release happens at the last point reached. With an empty path that is still the
        // press point, which is what click() relies on.
        target.mouseUp (mouseEvent (target, last, from));
    }

    static void click (juce::Component& target, juce::Point<float> at = { 20.0f, 20.0f }) { drag (target, at, {}); }

    GestureCounter gestures;
};

TEST_F (EditorMouse, aVerticalDragOf260PixelsCoversTheWholeRangeAsOneGesture)
{
    // The events go to the slider inside the knob, not to the knob component around it.
    auto& slider = child<OrvaneEditor::Bouton> (ids::entree).curseur;
    const juce::Point<float> start { 45.0f, 45.0f };
    // From y = 45 to y = -85 is 130 pixels upwards, half of 260, so the value climbs from 0 to 12
    // on the 0 to 24 range.
    drag (slider, start, { { 45.0f, -85.0f } });
    EXPECT_NEAR (parameter (ids::entree), 12.0f, 0.1f) << "half the travel, half the range";
    // Starts from the 12 left by the first drag. The full 260 pixels up would reach 36, so this
    // also checks the clamp at 24; the stop at y = 0 adds a second move to the same gesture.
    drag (slider, start, { { 45.0f, 0.0f }, { 45.0f, -215.0f } });
    EXPECT_FLOAT_EQ (parameter (ids::entree), 24.0f);
    drag (slider, start, { { 45.0f, 305.0f } });
    EXPECT_FLOAT_EQ (parameter (ids::entree), 0.0f);
    EXPECT_EQ (gestures.begun, 3);
    EXPECT_EQ (gestures.ended, 3);
}

TEST_F (EditorMouse, doubleClickAndAltClickRestoreTheDefaultAsOneGesture)
{
    auto& slider = child<OrvaneEditor::Bouton> (ids::douceur).curseur;
    set (ids::douceur, 80.0f);
    // Assigning a fresh value clears the counts in place. The registered object keeps its address,
    // so the listener stays connected.
    gestures = {};

    // As the framework delivers a double-click: two clicks, then the double-click after the
    // second release. Only the change is a gesture: the clicks before it leave no undo step.
    const juce::Point<float> at { 45.0f, 45.0f };
    for (const int clicks : { 1, 2 })
    {
        slider.mouseDown (mouseEvent (slider, at, at, juce::ModifierKeys::leftButtonModifier, clicks));
        slider.mouseUp (mouseEvent (slider, at, at, juce::ModifierKeys::leftButtonModifier, clicks));
    }
    slider.mouseDoubleClick (mouseEvent (slider, at, at, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_FLOAT_EQ (parameter (ids::douceur), 30.0f);
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);

    gestures = {};
    click (slider, at);
    EXPECT_EQ (gestures.begun, 0) << "a click that moves nothing";

    set (ids::plafond, -4.0f);
    gestures = {};
    auto& ceiling = child<OrvaneEditor::Bouton> (ids::plafond).curseur;
    // Alt only qualifies a press of the left button, so both flags are set. A single press and
    // release is then enough to go from -4 back to -1.
    const juce::ModifierKeys alt (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    ceiling.mouseDown (mouseEvent (ceiling, { 45.0f, 45.0f }, { 45.0f, 45.0f }, alt));
    ceiling.mouseUp (mouseEvent (ceiling, { 45.0f, 45.0f }, { 45.0f, 45.0f }, alt));
    EXPECT_FLOAT_EQ (parameter (ids::plafond), -1.0f);
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
}

TEST_F (EditorMouse, theDeltaKeyTogglesOnAReleaseInsideOnly)
{
    auto& key = child<OrvaneEditor::BoutonDelta> (ids::delta);
    click (key, { 52.0f, 40.0f });
    EXPECT_EQ (parameter (ids::delta), 1.0f);
    EXPECT_TRUE (key.actif);
    // Together with the misses below, this fixes the key's area at 104 by 96: x = 103 and y = 95
    // still count, x = 104 and y = 96 do not.
    click (key, { 103.0f, 95.0f }); // the last pixel inside
    EXPECT_EQ (parameter (ids::delta), 0.0f);
    EXPECT_EQ (gestures.begun, 2);

    key.mouseDown (mouseEvent (key, { 52.0f, 40.0f }, { 52.0f, 40.0f }));
    EXPECT_TRUE (key.enfonce);
    for (const auto outside : { juce::Point<float> { 104.0f, 40.0f }, { 52.0f, 96.0f }, { -1.0f, 40.0f } })
        key.mouseUp (mouseEvent (key, outside, { 52.0f, 40.0f }));
    EXPECT_FALSE (key.enfonce) << "the key springs back";
    EXPECT_EQ (parameter (ids::delta), 0.0f);
    // Still the two gestures of the real clicks: a press released outside must not open one.
    EXPECT_EQ (gestures.begun, 2);

    // The host's automation lights the lamp without a click.
    set (ids::delta, 1.0f);
    EXPECT_TRUE (key.actif);
}

TEST_F (EditorMouse, theAutoKeyDrivesTheControllerThroughItsStates)
{
    auto& key = child<OrvaneEditor::BoutonAuto> ("auto");
    auto& controller = processor.controleurAuto;
    EXPECT_EQ (key.texteBouton, "AUTO");

    // Prepares the result that finishAuto() delivers later: the settings to apply, the message,
    // and a refusal text, empty here because this run succeeds.
    answerAuto ({ { { ids::entree, 6.0f } }, "Auto : +6,0 dB.", {} });
    click (key);
    EXPECT_EQ (controller.lireEtat(), Auto::Ecoute);
    EXPECT_EQ (key.texteBouton, texteUtf8 ("LANCE LA LECTURE\xe2\x80\xa6"));

    // 1.0 s played leaves 5 s on the caption. The 5.2 s played further down bring the total to 6.2
    // s, which fills the capture.
    play (1.0, 0.5f);
    tick();
    // The literal is split because C is a hexadecimal digit: written in one piece, the escape
    // would swallow it.
    EXPECT_EQ (key.texteBouton, texteUtf8 ("\xc3\x89"
                                           "COUTE\xe2\x80\xa6 5 s"));

    play (5.2, 0.5f);
    // Called by hand instead of waiting for the timer. This moves the controller on; the key's
    // caption follows at the next tick().
    controller.timerCallback();
    EXPECT_EQ (controller.lireEtat(), Auto::Calcul);
    tick();
    EXPECT_EQ (key.texteBouton, texteUtf8 ("CALCUL\xe2\x80\xa6"));

    finishAuto();
    tick();
    EXPECT_EQ (controller.lireEtat(), Auto::Applique);
    EXPECT_EQ (key.texteBouton, "ANNULER L'AUTO");
    EXPECT_FLOAT_EQ (parameter (ids::entree), 6.0f);

    click (key);
    EXPECT_EQ (controller.lireEtat(), Auto::Repos);
    EXPECT_EQ (key.texteBouton, "AUTO");
    EXPECT_FLOAT_EQ (parameter (ids::entree), 0.0f) << "the second click takes the settings back";

    // A refusal: the key reads AUTO again and the message line says why.
    answerAuto ({ {}, {}, "Auto : trop court." });
    click (key);
    play (6.2, 0.5f);
    controller.timerCallback();
    finishAuto();
    tick();
    EXPECT_EQ (controller.lireEtat(), Auto::Echec);
    // Echec and Repos share the caption AUTO, so the controller's state has to be checked as well.
    EXPECT_EQ (key.texteBouton, "AUTO");
    EXPECT_FALSE (controller.lireMessage().isEmpty());

    // A release outside the key does nothing.
    key.mouseDown (mouseEvent (key, { 20.0f, 20.0f }, { 20.0f, 20.0f }));
    key.mouseUp (mouseEvent (key, { 196.0f, 20.0f }, { 20.0f, 20.0f }));
    EXPECT_EQ (controller.lireEtat(), Auto::Echec);
}

TEST_F (EditorMouse, aReleaseOnTheGhostPanelResetsBothCountsFromItsLeftAndTopEdges)
{
    struct Case
    {
        int x, y;
        bool resets;
    };
    // The hits and misses frame a panel covering x from 192 to 633 and y from 304 to 377, both
    // ends included.
    const Case cases[] = {
        { 192, 304, true },
        { 633, 377, true },
        { 400, 340, true },
        { 634, 340, false },
        { 400, 378, false },
        { 191, 340, false },
        { 400, 303, false },
    };
    auto& mesures = processor.moteur.mesures;
    for (const auto& c : cases)
    {
        // Both counts are refilled for each case, otherwise a reset from an earlier row would make
        // a miss look like a hit.
        mesures.depassements.store (5);
        mesures.picsFantomes.store (2);
        const juce::Point<float> at { (float) c.x, (float) c.y };
        editor->mouseUp (mouseEvent (*editor, at, at));
        EXPECT_EQ (mesures.depassements.load() == 0 && mesures.picsFantomes.load() == 0, c.resets) << c.x << ", " << c.y;
    }
}

TEST_F (EditorMouse, aKnobsTooltipIsWhereThePointerFindsIt)
{
    // The tooltip window asks the component under the pointer: over a knob, its inner slider.
    for (const auto* id : { ids::entree, ids::plafond, ids::caractere, ids::douceur })
    {
        auto& knob = child<OrvaneEditor::Bouton> (id);
        EXPECT_TRUE (knob.curseur.getTooltip().isNotEmpty()) << id;
        EXPECT_EQ (knob.curseur.getTooltip(), knob.getTooltip()) << id;
    }
    EXPECT_TRUE (child<OrvaneEditor::Bouton> (ids::plafond).curseur.getTooltip().startsWith ("Ceiling : le plafond"));
}
