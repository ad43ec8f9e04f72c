// The meters' motion: the editor takes the engine's peaks on each tick and moves its gauges with
// their fall and peak-hold rules, by the clock it was given.
#include "helpers/EditeurFixture.h"

namespace
{
constexpr float tolerance = 1.0e-3f;
}

class EditorGauges : public EditorFixture
{
protected:
    void peak (float linear) { processor.moteur.mesures.creteEntree.store (linear); }
};

TEST_F (EditorGauges, aNewEditorStartsFromFreshGaugesNotFromWhatPlayedBeforeItOpened)
{
    // Loud audio while no editor was open, then silence: nothing of it is shown, nor held.
    play (1.0, 0.9f);
    set (ids::entree, 12.0f);
    play (1.0, 0.9f);
    ASSERT_GT (processor.moteur.mesures.clipDb.load(), 1.0f);
    set (ids::entree, 0.0f);
    open();
    EXPECT_FLOAT_EQ (editor->jaugeEntree.niveau, -60.0f);
    EXPECT_FLOAT_EQ (editor->jaugeSortie.maintien, -60.0f);
    EXPECT_FLOAT_EQ (editor->jaugeClip.niveau, 0.0f) << "reductions have their floor of 0 from the first update";
    EXPECT_FLOAT_EQ (editor->jaugeLimit.maintien, 0.0f);

    // What plays from then on is shown at the next tick, and taken, not copied.
    processor.moteur.mesures.clipDb.store (3.0f);
    tick();
    EXPECT_FLOAT_EQ (editor->jaugeClip.niveau, 3.0f);
    EXPECT_EQ (processor.moteur.mesures.clipDb.load(), 0.0f);
}

TEST_F (EditorGauges, aLevelFallsTwentyDbPerSecondAndItsHoldFollowsAfterOneAndAHalfSeconds)
{
    open();
    peak (1.0f);
    tick (125.0);
    EXPECT_FLOAT_EQ (editor->jaugeEntree.niveau, 0.0f);

    // 125 ms steps are exact in binary, so 1.5 s of hold is reached exactly.
    for (int i = 0; i < 8; ++i)
        tick (125.0);
    EXPECT_NEAR (editor->jaugeEntree.niveau, -20.0f, tolerance);
    EXPECT_FLOAT_EQ (editor->jaugeEntree.maintien, 0.0f);

    for (int i = 0; i < 4; ++i)
        tick (125.0);
    EXPECT_NEAR (editor->jaugeEntree.niveau, -30.0f, tolerance);
    EXPECT_FLOAT_EQ (editor->jaugeEntree.maintien, 0.0f) << "held for exactly 1.5 s: not yet released";

    tick (125.0);
    EXPECT_NEAR (editor->jaugeEntree.maintien, -32.5f, tolerance) << "then the hold follows the bar";
    tick (125.0);
    EXPECT_NEAR (editor->jaugeEntree.maintien, -35.0f, tolerance);

    for (int i = 0; i < 20; ++i)
        tick (125.0);
    EXPECT_FLOAT_EQ (editor->jaugeEntree.niveau, -60.0f) << "silence rests at the floor";
}

TEST_F (EditorGauges, anEqualPeakRestartsTheHold)
{
    open();
    peak (0.5f);
    tick (125.0);
    const float held = editor->jaugeEntree.maintien;
    for (int i = 0; i < 8; ++i)
        tick (125.0);
    peak (0.5f);
    tick (125.0);
    for (int i = 0; i < 8; ++i)
        tick (125.0);
    EXPECT_FLOAT_EQ (editor->jaugeEntree.maintien, held) << "2.25 s after the first peak, 1 s after the second";
}

TEST_F (EditorGauges, aLongGapFallsAtMostPointTwoSecondsAndABackwardClockNone)
{
    open();
    peak (1.0f);
    tick (33.0);
    tick (5000.0);
    EXPECT_NEAR (editor->jaugeEntree.niveau, -4.0f, tolerance);
    tick (-1000.0);
    EXPECT_NEAR (editor->jaugeEntree.niveau, -4.0f, tolerance);
}

TEST_F (EditorGauges, reductionsFallFifteenDbPerSecondToZero)
{
    open();
    processor.moteur.mesures.limitDb.store (6.0f);
    tick (125.0);
    EXPECT_FLOAT_EQ (editor->jaugeLimit.niveau, 6.0f);
    tick (125.0);
    tick (125.0);
    EXPECT_NEAR (editor->jaugeLimit.niveau, 2.25f, tolerance);
    EXPECT_FLOAT_EQ (editor->jaugeLimit.maintien, 6.0f);
    tick (200.0);
    EXPECT_FLOAT_EQ (editor->jaugeLimit.niveau, 0.0f);
}
