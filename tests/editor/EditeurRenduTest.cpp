// What the editor paints, checked on the software renderer's pixels at coordinates its layout
// fixes (default size, scale 1), in the states a user sees.
#include "editor/Legendes.h"
#include "helpers/EditeurFixture.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace
{
using mirelda::autoreglage::Resultat;

// The bands leave room for shading and blended edges, yet amber, red and bright exclude each
// other: amber needs green above 110 where red needs it below, and both need blue under 110 where
// bright needs all three channels above 150.
bool amber (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 110 && c.getGreen() < 215 && c.getBlue() < 110; }
bool red (juce::Colour c) { return c.getRed() > 170 && c.getGreen() < 110 && c.getBlue() < 110; }
bool sky (juce::Colour c) { return c.getBlue() > 200 && c.getRed() < 190; }
bool bright (juce::Colour c) { return juce::jmin (c.getRed(), c.getGreen(), c.getBlue()) > 150; }
bool dark (juce::Colour c) { return juce::jmax (c.getRed(), c.getGreen(), c.getBlue()) < 90; }
bool unlit (juce::Colour c) { return juce::jmax (c.getRed(), c.getGreen(), c.getBlue()) < 120; }
bool greyHead (juce::Colour c) { return c.getRed() > 150 && c.getRed() < 230 && std::abs (c.getRed() - c.getBlue()) < 12; }
// A flat fill, so the match is exact, alpha included; the two background tests below work the same
// way.
bool recess (juce::Colour c) { return c.getARGB() == 0xff3f4652; }
bool notAmber (juce::Colour c) { return ! amber (c); }
bool notRed (juce::Colour c) { return ! red (c); }
bool darkBackground (juce::Colour c) { return c.getARGB() == 0xff0a0a0a; }
bool lightBackground (juce::Colour c) { return c.getARGB() == 0xfff4f3f8; }

// One pixel and the colour class it must fall in. The test is a plain function pointer, so it can
// take the predicates above but no lambda with a capture.
struct Probe
{
    const char* what;
    int x, y;
    bool (*is) (juce::Colour);
};

// A situation to paint: `setUp` runs on a rig whose editor is already open, and does its own
// ticking when the change is one the editor takes on a tick.
struct State
{
    const char* name;
    std::function<void (EditorRig&)> setUp;
    std::vector<Probe> probes;
};

/** How many pixels of the editor's status line differ from `text` drawn alone, as the line draws
    its own, on the window's background. */
int pixelsUnlikeTheStatusLine (const EditorRig& rig, const juce::String& text)
{
    // The zone comes from the editor and the expected image has the editor's full size, so both
    // texts are drawn at the same coordinates and their blended edges can match pixel for pixel.
    const auto zone = rig.editor->zoneEtat;
    juce::Image expected (juce::Image::ARGB, rig.editor->getWidth(), rig.editor->getHeight(), true, juce::SoftwareImageType());
    {
        // The drawing context ends with this block, before the image is read.
        juce::Graphics g (expected);
        // The palette is reached through a shared pointer, not through the rig: the expected
        // colours are those of the theme in force at the time of the call.
        g.fillAll (paletteCourante->fond);
        g.setColour (paletteCourante->texteDiscret);
        g.setFont (juce::Font (11.0f));
        // One line, narrowed to no less than 85 % of its width before it is cut short. A long
        // text, such as the one with the delta prefix, matches only if these limits equal the
        // editor's.
        g.drawFittedText (text, zone, juce::Justification::centredLeft, 1, 0.85f);
    }

    const auto image = rig.render();
    int different = 0;
    // There is no tolerance: a pixel one level away in one channel counts as different, so callers
    // can ask for exactly 0.
    for (int y = zone.getY(); y < zone.getBottom(); ++y)
        for (int x = zone.getX(); x < zone.getRight(); ++x)
            different += image.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
    return different;
}

// The sum of the three channels, 0 to 765, alpha left out. A margin of 60 in the tests below is
// thus about 20 levels per channel.
int brightness (const juce::Image& image, int x, int y)
{
    const auto c = image.getPixelAt (x, y);
    return c.getRed() + c.getGreen() + c.getBlue();
}

// Pixels in the area that differ from the background colour.
int inkIn (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    // Blended edges count as ink too, since anything but the exact background colour does; the
    // thresholds used with this count are set for that.
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt (x, y) != background ? 1 : 0;
    return n;
}

// Probes every state shares: the screws at the plate's corners.
const Probe screws[] = {
    { "left upper screw slot", 31, 90, dark },
    { "left lower screw slot", 31, 390, dark },
    { "right upper screw slot", 909, 90, dark },
    { "right lower screw slot", 909, 390, dark },
    { "screw head beside its slot", 31, 85, greyHead },
    { "screw recess below the head", 31, 99, recess },
    { "right screw recess", 909, 399, recess },
};
}

// In the pushed state the sine reaches -6 + 12 = 6 dB, the top of the scale at y = 366 − 260 × 36
// / 36 = 106. The probe at y 130 stands for about 2.7 dB, over the -1 dB ceiling and so amber; the
// one at y 250 for about -13.9 dB, so plain.
TEST (EditorRender, statesShowTheirColoursWhereTheLayoutPutsThem)
{
    // Lamps: Delta's at (120, 338), Auto's at (746, 29.5) (two pixels higher while listening).
    // clang-format off
    const State states[] = {
        { "fresh", [] (EditorRig&) {},
          { { "background", 3, 3, darkBackground }, { "background under the message line", 470, 505, darkBackground },
            { "Delta lamp unlit", 122, 340, unlit }, { "Auto lamp unlit", 748, 30, unlit },
            { "IN column empty", 705, 300, dark }, { "no amber on IN", 705, 130, notAmber } } },
        { "delta on", [] (EditorRig& r) { r.set (ids::delta, 1.0f); },
          { { "Delta lamp lit", 122, 340, amber }, { "Auto lamp unlit", 748, 30, unlit } } },
        { "meters from the engine, below the ceiling",
          [] (EditorRig& r) { r.play (1.0, 0.5f); r.tick(); },
          // A −6 dBFS sine: both bars top out at y = 366 − 260 × 24 / 36 = 192.7.
          { { "IN bar below its top", 705, 197, bright }, { "IN column above the bar", 705, 188, dark },
            { "OUT bar below its top", 739, 197, bright }, { "OUT column above the bar", 739, 188, dark },
            { "IN bar not amber under the ceiling", 705, 197, notAmber } } },
        { "meters from the engine, pushed over the ceiling",
          [] (EditorRig& r) { r.set (ids::entree, 12.0f); r.play (1.0, 0.5f); r.tick(); },
          { { "IN bar amber above the ceiling line", 705, 130, amber }, { "IN bar plain under it", 705, 250, bright },
            { "OUT held under the ceiling", 739, 130, dark }, { "CLIP bar at its top", 791, 108, amber },
            { "LIMIT bar at its top", 825, 108, sky } } },
        { "Auto listening, half the capture",
          [] (EditorRig& r)
          {
              // The click comes first, so that the audio played next is captured. Three seconds
              // are half of it: the fill ends at x = 759 + 156 / 2 = 837, between the probes at
              // 800 and 880.
              r.processor.controleurAuto.clic (r.processor.parametres);
              r.play (3.0, 0.5f);
              r.tick();
          },
          // The bar runs x 759 to 915 at y 35 to 39: half of it is filled.
          { { "Auto lamp lit", 748, 28, sky }, { "progress filled", 800, 37, sky }, { "progress still empty", 880, 37, dark } } },
        { "Auto applied",
          [] (EditorRig& r)
          {
              // The answer is put in place before the click, and 6.2 s of audio outlast the 6 s
              // capture. The last tick comes after the result, so the editor shows it. Its text
              // also makes this a state where the message line must have ink.
              r.answerAuto ({ { { ids::entree, 6.0f } }, "Auto : essai.", {} });
              r.processor.controleurAuto.clic (r.processor.parametres);
              r.play (6.2, 0.5f);
              r.finishAuto();
              r.tick();
          },
          // The key's plain face where the track and its fill were while it listened.
          { { "Auto lamp lit", 748, 30, sky }, { "no progress fill", 800, 37, bright }, { "no progress track", 880, 37, bright } } },
        { "light",
          [] (EditorRig& r)
          {
              // The theme changes under an open editor, which has to follow it through its ticks,
              // without being reopened.
              r.darkMode = false;
              for (int i = 0; i < 30; ++i)
                  r.tick();
          },
          { { "background", 3, 3, lightBackground }, { "background under the message line", 470, 505, lightBackground } } },
    };
    // clang-format on

    for (const auto& state : states)
    {
        // A new rig for each state: parameters, meters and Auto's progress cannot leak from one to
        // the next.
        EditorRig rig;
        rig.open();
        state.setUp (rig);
        const auto image = rig.render();
        for (const auto& p : state.probes)
            EXPECT_TRUE (p.is (image.getPixelAt (p.x, p.y)))
                << state.name << ": " << p.what << " at (" << p.x << ", " << p.y << ") is " << image.getPixelAt (p.x, p.y).toDisplayString (true);
        // The screws are probed in the light state as well, because the plate keeps its colours in
        // both themes.
        for (const auto& p : screws)
            EXPECT_TRUE (p.is (image.getPixelAt (p.x, p.y))) << state.name << ": " << p.what;

        // The status line always has its text; the message line only with a message.
        const auto background = image.getPixelAt (3, 3);
        EXPECT_GT (inkIn (image, { 22, 434, 600, 10 }, background), 300) << state.name << ": status line";
        const bool message = rig.processor.controleurAuto.lireMessage().isNotEmpty();
        // Comparing two booleans makes this fail both ways: a message that is not drawn, or ink
        // left where there is no message.
        EXPECT_EQ (inkIn (image, { 22, 457, 896, 8 }, background) > 100, message) << state.name << ": message line";
    }
}

// The literal is split wherever a hex escape comes before a hex digit: \x92 directly followed by
// 3, or \xa9 by c, would be read as one longer escape.
TEST (EditorRender, theStatusLineShowsTheHeldReductionsTheDeltaAndTheEnginesFactorAndLatency)
{
    // 3 dB of clipping and 1 dB of limiting held while the bars have fallen back to 0; at
    // 48 kHz the engine oversamples 8 times with 265 samples of latency (5.5 ms).
    const char* const line = "Clip \xe2\x88\x92"
                             "3,0 dB \xc2\xb7 Limit \xe2\x88\x92"
                             "1,0 dB \xc2\xb7 sur\xc3\xa9"
                             "chantillonn\xc3\xa9 \xc3\x97"
                             "8 \xc2\xb7 retard de 5,5 ms, compens\xc3\xa9 par ton logiciel";
    const char* const prefix = "DELTA : tu n'entends que ce que Orvane retire \xc2\xb7 ";

    for (const bool delta : { false, true })
    {
        EditorRig rig;
        rig.open();
        rig.set (ids::delta, delta ? 1.0f : 0.0f);
        rig.processor.moteur.mesures.clipDb.store (3.0f);
        rig.processor.moteur.mesures.limitDb.store (1.0f);
        // The count has to fall between two times: 3 dB at 15 dB per second are gone after 0.2 s,
        // while the hold stays for 1.5 s. The two assertions below make sure of it before any text
        // is compared.
        for (int i = 0; i < 31; ++i)
            rig.tick();
        ASSERT_FLOAT_EQ (rig.editor->jaugeClip.niveau, 0.0f) << "the bar has fallen";
        ASSERT_FLOAT_EQ (rig.editor->jaugeClip.maintien, 3.0f) << "the hold has not";

        const int different = pixelsUnlikeTheStatusLine (rig, juce::String::fromUTF8 (delta ? prefix : "") + juce::String::fromUTF8 (line));
        EXPECT_EQ (different, 0) << (delta ? "delta on" : "delta off") << ": pixels of the status line unlike the expected text";
    }
}

TEST (EditorRender, theStatusLineShowsTheFactorAndLatencyTheProcessorHandsOverAndFollowsThem)
{
    // The editor reads no engine of its own: an instance handed meters, a latency and a stage
    // count of the test's shows those, and a new preparation's values at its next tick.
    EditorRig rig;
    Mesures mesures;
    // One stage stands for x2 and none for x1; 480 samples at 48 kHz are 10.0 ms, and 96 are 2.0
    // ms.
    std::atomic<int32_t> latence { 480 }, nbEtages { 1 };
    // The rig's own engine is still there, and would give x8 and 5.5 ms as in the test above:
    // showing x2 and 10.0 ms proves which source is read. Opening alone is enough for the first
    // text, before any tick.
    rig.open ({ rig.processor, rig.processor.parametres, mesures, latence, nbEtages, rig.processor.controleurAuto });
    EXPECT_EQ (pixelsUnlikeTheStatusLine (rig, texteEtat (0.0, 0.0, 1, 480, EditorRig::rate, false)), 0) << "x2 and 10.0 ms";

    latence.store (96);
    nbEtages.store (0);
    rig.tick();
    EXPECT_EQ (pixelsUnlikeTheStatusLine (rig, texteEtat (0.0, 0.0, 0, 96, EditorRig::rate, false)), 0) << "x1 and 2.0 ms";

    // The meters it was handed are the ones it takes and resets.
    mesures.clipDb.store (4.0f);
    mesures.depassements.store (3);
    rig.tick();
    EXPECT_FLOAT_EQ (rig.editor->jaugeClip.maintien, 4.0f);
    EXPECT_EQ (mesures.clipDb.load(), 0.0f) << "taken by the tick";
    // The same point is given twice, so the release is a click and not the end of a drag. The
    // handler is called directly, with no mouse-down before it.
    rig.editor->mouseUp (mouseEvent (*rig.editor, rig.editor->zoneFantomes.getCentre().toFloat(), rig.editor->zoneFantomes.getCentre().toFloat()));
    EXPECT_EQ (mesures.depassements.load(), 0) << "a click on the ghost panel resets the counters it was handed";
}

TEST (EditorRender, theCeilingLineSitsOnItsRow)
{
    // Y = 366 − 260 × (ceiling + 30) / 36, the 1.6-pixel line centred on it.
    struct Case
    {
        float ceiling;
        int row;
    };
    // For -1 dBTP, 366 − 260 × 29 / 36 = 156.6, so the line spans 155.8 to 157.4 and covers row
    // 156 whole. At -3 the centre is exactly 171, and row 171 gets 0.8 of a pixel. Three rows away
    // is clear of the line in all four cases.
    const Case cases[] = { { -1.0f, 156 }, { -3.0f, 171 }, { -6.0f, 192 }, { 0.0f, 149 } };
    for (const auto& c : cases)
    {
        EditorRig rig;
        rig.set (ids::plafond, c.ceiling);
        rig.open();
        const auto image = rig.render();
        EXPECT_TRUE (red (image.getPixelAt (690, c.row))) << c.ceiling << " dBTP: " << image.getPixelAt (690, c.row).toDisplayString (true);
        EXPECT_TRUE (notRed (image.getPixelAt (690, c.row - 3))) << c.ceiling;
        EXPECT_TRUE (notRed (image.getPixelAt (690, c.row + 3))) << c.ceiling;
    }
}

TEST (EditorRender, knobPointersPointAtTheirValues)
{
    // Angles from twelve o'clock, clockwise; the knob's centre is (x + w / 2, y + 82).
    struct Case
    {
        const char* id;
        float value;
        float degrees;
    };
    // The angle is -135 + 270 × the value's place in its range. For the ceiling, from -6 to 0, -1
    // lies at 5/6, which gives 90 degrees; an input of 12 out of 24 gives 0, straight up.
    const Case cases[] = {
        { ids::entree, 0.0f, -135.0f },
        { ids::entree, 24.0f, 135.0f },
        { ids::entree, 12.0f, 0.0f },
        { ids::plafond, -1.0f, 90.0f },
        { ids::plafond, -6.0f, -135.0f },
        { ids::caractere, 50.0f, 0.0f },
        { ids::douceur, 100.0f, 135.0f },
    };
    for (const auto& c : cases)
    {
        EditorRig rig;
        rig.set (c.id, c.value);
        rig.open();
        const auto image = rig.render();
        const auto knob = rig.child<OrvaneEditor::Bouton> (c.id).getBounds().toFloat();
        const juce::Point<float> centre { knob.getX() + knob.getWidth() / 2.0f, knob.getY() + 82.0f };
        // Rows grow downwards, hence the minus before the cosine: 0 degrees lands above the centre
        // and 90 to its right.
        const auto at = [&] (float degrees, float distance) {
            const float theta = juce::degreesToRadians (degrees);
            return image.getPixelAt (juce::roundToInt (centre.x + distance * std::sin (theta)),
                                     juce::roundToInt (centre.y - distance * std::cos (theta)));
        };
        // Two distances show a stroke along the radius and not a lone dot, and the looks 45
        // degrees to either side show that the face around it is not bright as well.
        for (const float distance : { 14.0f, 24.0f })
        {
            EXPECT_TRUE (bright (at (c.degrees, distance))) << c.id << " at " << c.value << ", " << distance << " px out";
            EXPECT_FALSE (bright (at (c.degrees + 45.0f, distance))) << c.id << " at " << c.value << ": beside the pointer";
            EXPECT_FALSE (bright (at (c.degrees - 45.0f, distance))) << c.id << " at " << c.value << ": beside the pointer";
        }
    }
}

TEST (EditorRender, theFaceplateIsTheSameOnEveryPaintAndCarriesItsGrainAndEngraving)
{
    EditorRig rig;
    rig.open();
    const auto first = rig.render();
    const auto second = rig.render();
    for (int y = 56; y < 424; ++y)
        for (int x = 16; x < 924; x += 7)
            ASSERT_EQ (first.getPixelAt (x, y), second.getPixelAt (x, y)) << x << ", " << y;

    // The grain's rows, from the generator written out independently: a dark row between two
    // light ones reads darker than both, a light one between two dark ones lighter.
    std::vector<bool> light;
    // Wide enough to hold the whole product, up to 83 bits, before it is cut back to 48. The start
    // value and the order of the draws matter: one draw per row, from row 57 down.
    unsigned __int128 state = 7;
    for (int row = 57; row < 424; ++row)
    {
        state = (state * 25214903917u + 11u) % (static_cast<unsigned __int128> (1) << 48);
        // Dropping the low 16 of the 48 bits leaves 32, which the division turns into a number
        // from 0 to just under 1; above one half, the row is light.
        light.push_back (static_cast<double> (static_cast<std::uint64_t> (state) >> 16) / 4294967296.0 > 0.5);
    }
    int checked = 0;
    for (int row = 61; row < 420; ++row)
    {
        const auto i = static_cast<size_t> (row - 57);
        // Only a row unlike both its neighbours is clear-cut, as in light, dark, light. In a run
        // of equal rows there is no difference to look for.
        if (light[i - 1] != light[i + 1] || light[i] == light[i - 1])
            continue;
        // Column 652 lies past the end of the engraved line at x 640, so rows 278 and 279 show
        // their grain there like the others.
        const int here = brightness (first, 652, row);
        const int above = brightness (first, 652, row - 1), below = brightness (first, 652, row + 1);
        if (light[i])
            EXPECT_TRUE (here > above && here > below) << "light grain row " << row;
        else
            EXPECT_TRUE (here < above && here < below) << "dark grain row " << row;
        ++checked;
    }
    // Guards against a loop that skips everything and passes. About a quarter of the 359 rows
    // should qualify, some 90.
    EXPECT_GT (checked, 50);

    // The engraved line: a dark row 278 over a lit row 279, from x 66 to 640 only.
    for (const int x : { 70, 300, 630 })
    {
        EXPECT_LT (brightness (first, x, 278), brightness (first, x, 276) - 60) << x;
        EXPECT_GT (brightness (first, x, 279), brightness (first, x, 281) + 60) << x;
    }
    // Past the line's end the same two rows differ by no more than the grain makes them.
    EXPECT_LT (std::abs (brightness (first, 648, 278) - brightness (first, 648, 276)), 30);

    // Rails: darker than the plate beside them, with a shadow on their inner edge.
    EXPECT_LT (brightness (first, 30, 200), brightness (first, 60, 200) - 60);
    // The inner edge is on the right of the left rail, so 46 is darker than 45, and on the left of
    // the right rail, so 894 is darker than 895.
    EXPECT_LT (brightness (first, 46, 200), brightness (first, 45, 200));
    EXPECT_LT (brightness (first, 894, 200), brightness (first, 895, 200));
}

TEST (EditorRender, theGhostCountTurnsAmberFromOne)
{
    for (const int ghosts : { 0, 3 })
    {
        EditorRig rig;
        // Stored before the editor opens: unlike the gauges, which start afresh, these counts must
        // still be shown by the first paint.
        rig.processor.moteur.mesures.picsFantomes.store (ghosts);
        rig.processor.moteur.mesures.depassements.store (ghosts);
        rig.open();
        const auto image = rig.render();
        int amberPixels = 0, whitePixels = 0;
        for (int y = 324; y < 370; ++y)
            for (int x = 206; x < 230; ++x)
            {
                amberPixels += amber (image.getPixelAt (x, y)) ? 1 : 0;
                whitePixels += bright (image.getPixelAt (x, y)) ? 1 : 0;
            }
        // Each colour is checked both ways, so the digit must change from white to amber, not
        // merely gain some amber. No pixel can count as both.
        EXPECT_EQ (amberPixels > 40, ghosts > 0) << ghosts;
        EXPECT_EQ (whitePixels > 40, ghosts == 0) << ghosts;
    }
}

TEST (EditorRender, theLightThemeChangesTheWindowNotTheHardware)
{
    EditorRig darkRig, lightRig;
    lightRig.darkMode = false;
    darkRig.open();
    // The dark image is painted before the light rig opens, because the two editors share the
    // current palette.
    const auto darkImage = darkRig.render();
    lightRig.open();
    const auto lightImage = lightRig.render();
    EXPECT_EQ (lightImage.getPixelAt (3, 3).getARGB(), 0xfff4f3f8u);
    // Equality is exact here; among these points are the IN column, the Delta lamp and the face of
    // the Auto key.
    for (const auto p : { juce::Point<int> { 600, 100 }, { 131, 178 }, { 705, 300 }, { 122, 340 }, { 800, 30 } })
        EXPECT_EQ (lightImage.getPixelAt (p.x, p.y), darkImage.getPixelAt (p.x, p.y)) << p.toString();
    // The subtitle's ink is the theme's discreet text colour: its darkest pixel, where a stroke
    // covers it whole.
    juce::Colour darkest = juce::Colours::white;
    // Most of the text's pixels are blends of ink and background; the darkest one found is the
    // closest to the pure ink, which is why the comparison below still allows a small difference.
    for (int x = 130; x < 330; ++x)
        for (int y = 22; y < 38; ++y)
            if (brightness (lightImage, x, y) < darkest.getRed() + darkest.getGreen() + darkest.getBlue())
                darkest = lightImage.getPixelAt (x, y);
    const juce::Colour ink (0xff6d6a80);
    EXPECT_LE (std::abs (darkest.getRed() - ink.getRed()) + std::abs (darkest.getBlue() - ink.getBlue()), 12)
        << darkest.toDisplayString (true);
}
