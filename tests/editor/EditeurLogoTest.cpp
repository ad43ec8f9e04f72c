// The logo: its two outlines in their design boxes, where it lands for a given anchor and size,
// and its opacity.
#include "editor/Logo.h"
#include "helpers/EditeurFixture.h"

TEST (EditorLogo, bothOutlinesParseIntoTheirDesignBoxes)
{
    const auto icon = cheminIcone().getBounds();
    EXPECT_FLOAT_EQ (icon.getX(), 4.5f);
    EXPECT_FLOAT_EQ (icon.getRight(), 95.5f);
    EXPECT_FLOAT_EQ (icon.getY(), 10.0f);
    EXPECT_NEAR (icon.getBottom(), 90.0f, 0.01f);

    const auto name = cheminNom().getBounds();
    EXPECT_FLOAT_EQ (name.getX(), 39.0f);
    EXPECT_FLOAT_EQ (name.getRight(), 3421.0f);
    EXPECT_FLOAT_EQ (name.getY(), -816.0f);
    EXPECT_FLOAT_EQ (name.getBottom(), 165.0f);
}

TEST (EditorLogo, coversWhatItReturnsAndFadesWithItsOpacity)
{
    const auto paint = [] (float opacity, juce::Rectangle<float>* covered = nullptr) {
        juce::Image image (juce::Image::ARGB, 140, 40, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        const auto r = dessinerLogo (g, 10.0f, 20.0f, 15.0f, juce::Colours::white, opacity, juce::Colours::red, juce::Colours::blue);
        if (covered != nullptr)
            *covered = r;
        return image;
    };

    juce::Rectangle<float> covered;
    const auto full = paint (1.0f, &covered);
    EXPECT_FLOAT_EQ (covered.getX(), 10.0f);
    EXPECT_FLOAT_EQ (covered.getY(), 20.0f - 11.25f);
    EXPECT_NEAR (covered.getWidth(), 98.48f, 0.01f);
    EXPECT_FLOAT_EQ (covered.getHeight(), 22.5f);

    // Nothing is drawn outside the returned area.
    for (int y = 0; y < full.getHeight(); ++y)
        for (int x = 0; x < full.getWidth(); ++x)
        {
            if (full.getPixelAt (x, y).getAlpha() > 0)
            {
                EXPECT_TRUE (covered.expanded (1.0f).contains ((float) x, (float) y)) << x << ", " << y;
            }
        }

    // The word-mark's rule, its lowest stroke (y 29.2 to 30.8), halves with the opacity and never
    // gets brighter than the colour.
    const int alpha = full.getPixelAt (80, 29).getAlpha();
    EXPECT_GT (alpha, 150);
    EXPECT_NEAR (paint (0.5f).getPixelAt (80, 29).getAlpha(), alpha / 2, 2);
    EXPECT_EQ (paint (2.0f).getPixelAt (80, 29).getAlpha(), alpha);

    // The icon's bars: colour A at the bottom left, B at the top right.
    EXPECT_GT (full.getPixelAt (12, 29).getRed(), full.getPixelAt (12, 29).getBlue());
}
