// The host's picture of the editor, painted by a live instance in the host's own process.
#include "Fichiers.h"
#include "signaux/GenerateurSignal.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace
{
// Pixels of the picture's rows [y, y + h) whose colour differs from `fond`.
int pixelsEcrits (const juce::Image& image, int y, int h, juce::uint32 fond)
{
    int n = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = 0; i < image.getWidth(); ++i)
            n += image.getPixelAt (i, j).getARGB() != fond ? 1 : 0;
    return n;
}
}

TEST (EditeurHote, paintsTheEditorDarkOrLightAtTheScaleAsked)
{
    Dossier d;
    // A mono file much shorter than Auto's six seconds: it plays in a loop.
    auto court = signaux::genererSignal (44100.0, 0.5);
    court.setSize (1, court.getNumSamples(), true);
    ASSERT_TRUE (ecrireWav (d ("court.wav"), court, 44100.0));

    struct Cas
    {
        juce::StringArray options;
        int echelle;
        juce::uint32 fond;
    };
    const Cas cas[] = {
        { {}, 1, 0xff0a0a0a },
        { { "--light", "--scale", "2", d ("court.wav").getFullPathName() }, 2, 0xfff4f3f8 },
    };
    for (const auto& c : cas)
    {
        const auto png = d ("editeur.png");
        png.deleteFile();
        juce::StringArray arguments { "editor", png.getFullPathName() };
        arguments.addArray (c.options);
        juce::String sortie;
        ASSERT_EQ (executerHote (arguments, sortie), 0) << sortie;

        const auto image = juce::ImageFileFormat::loadFrom (png);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), 940 * c.echelle);
        EXPECT_EQ (image.getHeight(), 520 * c.echelle);
        EXPECT_EQ (image.getPixelAt (3, 3).getARGB(), c.fond);
        // Auto ran to its end: its message line, under the status line, holds text.
        EXPECT_GT (pixelsEcrits (image, 452 * c.echelle, 10 * c.echelle, c.fond), 0) << arguments.joinIntoString (" ");
    }
}

TEST (EditeurHote, refusesAScaleOutsideOneToFourAndWritesNothing)
{
    Dossier d;
    for (const char* echelle : { "0", "5", "1.5", "-1", "deux" })
    {
        juce::String erreurs;
        EXPECT_NE (executerHote ({ "editor", d ("editeur.png").getFullPathName(), "--scale", echelle }, erreurs), 0) << echelle;
        EXPECT_TRUE (erreurs.contains ("--scale")) << erreurs;
        EXPECT_FALSE (d ("editeur.png").exists()) << echelle;
    }
}
