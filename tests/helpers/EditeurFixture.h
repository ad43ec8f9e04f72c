#pragma once

// A live instance with its editor, as a host would open it but with no window: a clock and a
// dark-mode setting set by hand, ticks and mouse events as direct calls, and paints into a
// software image.
#include "editor/BoutonAuto.h"
#include "editor/BoutonDelta.h"
#include "editor/BoutonRotatif.h"
#include "editor/OrvaneEditor.h"
#include "editor/Palette.h"
#include "engine/BlocHote.h"
#include "helpers/Attente.h"
#include "processor/OrvaneProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

struct EditorRig
{
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = tailleBlocHote;

    EditorRig()
    {
        // As a host does: the rate and block size first, then the preparation.
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }

    ~EditorRig()
    {
        editor.reset();
        paletteCourante = &paletteSombre;
    }

    void open()
    {
        open ({ processor, processor.parametres, processor.moteur.mesures, processor.moteur.latence, processor.moteur.nbEtages,
                processor.controleurAuto });
    }

    /** Opens the editor on what `instance` hands it instead of the processor's own engine. */
    void open (OrvaneEditor::Instance instance)
    {
        editor = std::make_unique<OrvaneEditor> (instance, OrvaneEditor::Environnement { [this] { return nowMs; }, [this] { return darkMode; } });
    }

    /** One timer tick, `ms` after the previous one. */
    void tick (double ms = 33.0)
    {
        nowMs += ms;
        editor->timerCallback();
    }

    /** The whole editor as the software renderer paints it, at `scale` pixels per point. */
    juce::Image render (float scale = 1.0f) const
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (editor->getWidth() * scale),
                           juce::roundToInt (editor->getHeight() * scale), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        editor->paintEntireComponent (g, true);
        return image;
    }

    /** Plays `seconds` of a 1 kHz sine of peak `level` through the processor. */
    void play (double seconds, float level)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        for (int n = 0; n < seconds * rate; n += blockSize)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (c, i, level * std::sin (juce::MathConstants<float>::twoPi * 1000.0f * float ((n + i) % 48) / 48.0f));
            processor.processBlock (block, midi);
        }
    }

    /** Makes the Auto controller answer `result` at once, without the real analysis. */
    void answerAuto (mirelda::autoreglage::Resultat result)
    {
        processor.controleurAuto.analyse = [result] (const juce::AudioBuffer<float>&, double) { return result; };
    }

    /** Ticks the controller (its own timer does not run here) until the analysis is taken in. */
    void finishAuto()
    {
        using mirelda::autoreglage::Auto;
        auto& controller = processor.controleurAuto;
        waitUntil ([&] {
            controller.timerCallback();
            return controller.lireEtat() == Auto::Applique || controller.lireEtat() == Auto::Echec;
        });
    }

    void set (const char* id, float value) { ecrireParametre (*processor.parametres.getParameter (id), value); }

    template <typename Type>
    Type& child (const char* id) const
    {
        auto* c = dynamic_cast<Type*> (editor->findChildWithID (id));
        EXPECT_NE (c, nullptr) << id;
        return *c;
    }

    float parameter (const char* id) const { return processor.parametres.getRawParameterValue (id)->load(); }

    OrvaneProcessor processor;
    double nowMs = 1000.0;
    bool darkMode = true;
    std::unique_ptr<OrvaneEditor> editor;
};

class EditorFixture : public ::testing::Test, public EditorRig
{
};

/** A mouse event on `target` at `position` (its own coordinates), pressed at `pressedAt`. */
inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::Point<float> pressedAt,
                                    juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f,
             0.0f, 0.0f, &target, &target, now, pressedAt, now, clicks, position != pressedAt };
}
