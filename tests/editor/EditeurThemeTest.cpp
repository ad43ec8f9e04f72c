// What every painter of the editor shares: the two palettes, the theme follower, the label
// font and the French number texts.
#include "editor/Palette.h"
#include "editor/Suivi.h"
#include "editor/Textes.h"

#include "parametres/TexteFrancais.h"

#include <gtest/gtest.h>

TEST (EditorPalette, bothPalettesHoldTheirColoursAndTheFaceplateIsTheSameInBoth)
{
    // The pointer to member lets a single loop read the same field from both palettes.
    struct Case
    {
        const char* name;
        juce::Colour Palette::*field;
        juce::uint32 dark, light;
    };
    // Values are ARGB, with opacity in the first byte: texteDiscret is translucent in the dark
    // palette and opaque in the light one. From plaqueHaut on, the two columns are equal, which is
    // the shared faceplate.
    const Case cases[] = {
        { "fond", &Palette::fond, 0xff0a0a0a, 0xfff4f3f8 },
        { "contour", &Palette::contour, 0xff333333, 0xffcbc8d8 },
        { "texte", &Palette::texte, 0xffe8e4dc, 0xff17151f },
        { "texteDiscret", &Palette::texteDiscret, 0x8ce8e4dc, 0xff6d6a80 },
        { "ombre", &Palette::ombre, 0x73000000, 0x38000000 },
        { "logoTexte", &Palette::logoTexte, 0xffffffff, 0xff17151f },
        { "logoMarqueA", &Palette::logoMarqueA, 0xfff8fafc, 0xff94a3b8 },
        { "logoMarqueB", &Palette::logoMarqueB, 0xff94a3b8, 0xff334155 },
        { "fondBulle", &Palette::fondBulle, 0xff141414, 0xffffffff },
        { "plaqueHaut", &Palette::plaqueHaut, 0xffe9ecf0, 0xffe9ecf0 },
        { "plaqueBas", &Palette::plaqueBas, 0xffaab1bb, 0xffaab1bb },
        { "plaqueBord", &Palette::plaqueBord, 0xff8d95a0, 0xff8d95a0 },
        { "encre", &Palette::encre, 0xff1e293b, 0xff1e293b },
        { "encreDiscrete", &Palette::encreDiscrete, 0xff475569, 0xff475569 },
        { "ecran", &Palette::ecran, 0xff0b0f14, 0xff0b0f14 },
        { "barreNiveau", &Palette::barreNiveau, 0xffe2e8f0, 0xffe2e8f0 },
        { "accentClip", &Palette::accentClip, 0xffffb020, 0xffffb020 },
        { "accentLimit", &Palette::accentLimit, 0xff7dd3fc, 0xff7dd3fc },
        { "alerte", &Palette::alerte, 0xffef4444, 0xffef4444 },
    };
    // Holds as long as Palette contains nothing but colours. A field added there stops compilation
    // here until the table gets a row for it.
    static_assert (sizeof (Palette) == std::size (cases) * sizeof (juce::Colour), "every field is in the table");
    for (const auto& c : cases)
    {
        EXPECT_EQ ((paletteSombre.*c.field).getARGB(), c.dark) << c.name << " (dark)";
        EXPECT_EQ ((paletteClaire.*c.field).getARGB(), c.light) << c.name << " (light)";
    }
    // Compared by address. The check needs a process in which nothing has switched the theme
    // before this test.
    EXPECT_EQ (paletteCourante, &paletteSombre) << "the module starts dark";
}

TEST (EditorTexts, numbersAreWrittenTheFrenchWay)
{
    // clang-format off
    struct Case { double x; const char* decimal; const char* signed_; };
    // The two functions differ in more than the plus: texteDecimal writes a negative with an ASCII
    // hyphen, texteSigne with the true minus sign. The sign comes from the value before rounding,
    // so 0.04 reads +0,0 while an exact 0 has none.
    const Case cases[] = {
        { 2.94, "2,9", "+2,9" },     { 0.0, "0,0", "0,0" },          { 12.0, "12,0", "+12,0" },
        { -1.0, "-1,0", "\xe2\x88\x92" "1,0" }, { -14.26, "-14,3", "\xe2\x88\x92" "14,3" }, { 0.04, "0,0", "+0,0" },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        EXPECT_EQ (texteDecimal (c.x), texteUtf8 (c.decimal)) << c.x;
        EXPECT_EQ (texteSigne (c.x), texteUtf8 (c.signed_)) << c.x;
    }
}

TEST (EditorTexts, labelFontIsABoldLetterSpacedFaceThatDrawsSomething)
{
    const auto police = policeEtiquette (12.5f);
    EXPECT_FLOAT_EQ (police.getHeight(), 12.5f);
    EXPECT_TRUE (police.isBold());
    EXPECT_FLOAT_EQ (police.getExtraKerningFactor(), 0.14f);

    // A face that resolves to no real font lays out no glyph outlines: text would be invisible.
    // The editor draws with three: the label face, plain sans-serif, and monospaced digits.
    const juce::Font faces[] = { police, juce::Font (12.5f), policeChiffres (12.5f, juce::Font::bold) };
    for (const auto& face : faces)
    {
        juce::GlyphArrangement glyphes;
        glyphes.addLineOfText (face, "ORVANE 0123", 0.0f, 0.0f);
        juce::Path contours;
        // The text is turned into outlines without any window or image. A face without glyphs
        // leaves the path empty, with a width of 0.
        glyphes.createPath (contours);
        EXPECT_GT (contours.getBounds().getWidth(), 30.0f) << face.getTypefaceName() << " draws nothing";
    }
}

TEST (EditorTheme, followerReportsOnlyChangesFromTheNotificationOrThePoll)
{
    bool desktopDark = true;
    std::vector<bool> calls;
    // The first function receives the changes, the second supplies the desktop's state. It
    // captures `desktopDark` by reference, so assigning the variable plays the part of the user
    // changing the setting.
    mirelda::theme::Suivi suivi ([&] (bool sombre) { calls.push_back (sombre); }, [&] { return desktopDark; });
    EXPECT_TRUE (suivi.sombre) << "the state is read at construction";

    suivi.darkModeSettingChanged();
    suivi.verifier();
    EXPECT_TRUE (calls.empty()) << "an unchanged state must not switch the theme";

    // Both routes run after a single change. The notification reports it and stores the new state,
    // so the poll that follows finds nothing different.
    desktopDark = false;
    suivi.darkModeSettingChanged();
    suivi.verifier();
    // Fatal on purpose: with an empty list, reading calls[0] below would be out of bounds.
    ASSERT_EQ (calls.size(), 1u) << "one change, one switch, whichever path saw it first";
    EXPECT_FALSE (calls[0]);

    desktopDark = true;
    suivi.verifier();
    // The list still holds the earlier switch to light, hence two entries. The parentheses keep
    // the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ (calls, (std::vector<bool> { false, true })) << "the poll alone catches a desktop that never notifies";
}
