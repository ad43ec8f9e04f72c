// The picture of a file's report: the editor's screens and colours, the ceiling and target lines.
#include "editor/Palette.h"
#include "EnBlocs.h"
#include "Fichiers.h"
#include "hote/rapport/ImageRapport.h"
#include "parametres/TexteFrancais.h"
#include "signaux/GenerateurSignal.h"

#include <gtest/gtest.h>

namespace
{
// How many of the rows [y - 1, y] at a few places across a zone are of that colour.
int pixelsDeLaLigne (const juce::Image& image, juce::Rectangle<float> zone, float y, juce::Colour couleur)
{
    int n = 0;
    // Three columns times two rows make 6 the highest count: a line that spans the zone gives 6,
    // and one missing at a sampled column gives less.
    for (const float f : { 0.1f, 0.5f, 0.9f })
        for (const int dy : { -1, 0 })
            n += image.getPixelAt (juce::roundToInt (zone.getX() + f * zone.getWidth()), juce::roundToInt (y) + dy) == couleur ? 1 : 0;
    return n;
}
}

TEST (ImageRapport, drawsTheCeilingAndTargetLinesAtTheirLevelsWithOrWithoutTheOutput)
{
    Dossier d;
    const double taux = 48000.0;
    const auto programme = signaux::genererSignal (taux, 12.0);
    const auto entree = mesurerEnBlocs (programme, taux, { 512 }, 1500, 0.5f);
    const auto sortie = mesurerEnBlocs (programme, taux, { 512 }, 1500, 0.9f);
    hote::CourbesMoteur moteur (programme.getNumSamples(), 1500);
    // The first block starts at -256 and so straddles sample 0. C++ remainders keep their sign, so
    // that block carries -0.128 and -0.0512; the later values are ramps that wrap.
    for (juce::int64 p = -256; p < programme.getNumSamples(); p += 512)
        moteur.ajouter (p, 512, (float) (p % 7000) / 2000.0f, (float) (p % 11000) / 5000.0f);

    const auto& palette = paletteSombre;
    for (const bool avecSortie : { true, false })
    {
        SCOPED_TRACE (avecSortie ? "with the output" : "loudness only");
        hote::DonneesImage donnees;
        donnees.nom = "piste, version 2.wav";
        donnees.entree = &entree;
        // Null pointers for the output and the engine ask for the layout without an output
        // envelope; the output's figures are filled in either way.
        donnees.sortie = avecSortie ? &sortie : nullptr;
        donnees.moteur = avecSortie ? &moteur : nullptr;
        donnees.chiffresEntree = entree.resultats();
        donnees.chiffresSortie = sortie.resultats();
        donnees.cible = -14.0;
        donnees.plafond = -1.0;
        const auto png = d ("image.png");
        // Both passes write the same path, so the second also has to replace the picture the first
        // left there.
        ASSERT_TRUE (hote::dessinerRapport (donnees, png).wasOk());

        const auto image = juce::ImageFileFormat::loadFrom (png);
        // A picture that failed to load has a width of 0, so this stops the test before a pixel is
        // read.
        ASSERT_EQ (image.getWidth(), 1600);
        ASSERT_EQ (image.getHeight(), 900);
        const hote::MiseEnPageImage mise (avecSortie);
        EXPECT_EQ (mise.enveloppeSortie.isEmpty(), ! avecSortie);
        // The envelopes span -36 to +6 dBFS, the loudness -45 to 0 LUFS, bottom to top.
        const auto& e = mise.enveloppeEntree;
        // -1 dBFS stands 35 dB above the -36 floor of a 42 dB span, hence 35/42 of the height;
        // likewise -14 LUFS stands 31 above -45 out of 45.
        EXPECT_FLOAT_EQ (hote::yNiveau (e, -1.0), e.getBottom() - e.getHeight() * 35.0f / 42.0f);
        EXPECT_FLOAT_EQ (hote::ySonie (mise.sonie, -14.0), mise.sonie.getBottom() - mise.sonie.getHeight() * 31.0f / 45.0f);

        std::vector<std::pair<juce::Rectangle<float>, float>> plafonds { { mise.enveloppeEntree, hote::yNiveau (mise.enveloppeEntree, -1.0) } };
        if (avecSortie)
            plafonds.push_back ({ mise.enveloppeSortie, hote::yNiveau (mise.enveloppeSortie, -1.0) });
        for (const auto& [zone, y] : plafonds)
        {
            EXPECT_EQ (pixelsDeLaLigne (image, zone, y, palette.alerte), 6) << "the ceiling line at -1 dBTP, row " << y;
            // The rows 6 away must hold none of the colour; without this, a zone filled with it
            // would pass the count of 6.
            EXPECT_EQ (pixelsDeLaLigne (image, zone, y - 6.0f, palette.alerte), 0) << "6 rows above the ceiling line";
            EXPECT_EQ (pixelsDeLaLigne (image, zone, y + 6.0f, palette.alerte), 0) << "6 rows below the ceiling line";
        }
        const float yCible = hote::ySonie (mise.sonie, -14.0);
        EXPECT_EQ (pixelsDeLaLigne (image, mise.sonie, yCible, palette.accentLimit), 6) << "the target line at -14 LUFS, row " << yCible;
        EXPECT_EQ (pixelsDeLaLigne (image, mise.sonie, yCible + 6.0f, palette.accentLimit), 0) << "6 rows below the target line";
    }
}

TEST (ImageRapport, refusesToDrawWithoutTheInput)
{
    Dossier d;
    const auto r = hote::dessinerRapport ({}, d ("image.png"));
    EXPECT_TRUE (r.failed());
    EXPECT_FALSE (d ("image.png").exists());
}

TEST (ImageRapport, titleFiguresWriteAValueThatRoundsToZeroWithoutASign)
{
    const auto moins = texteUtf8 ("\xe2\x88\x92");
    struct Case
    {
        double creteVraie;
        juce::String attendu; // the true peak as the title writes it, dBTP
    };
    // One decimal is kept: 0.04 becomes 0,0 and loses its sign, while 0.05 rounds away from zero
    // to 0,1 and shows one. Negative zero has its own row because plain formatting would print its
    // minus.
    const Case cas[] = {
        { -0.04, "0,0" },
        { 0.04, "0,0" },
        { -0.0, "0,0" },
        { 0.0, "0,0" },
        { -0.05, moins + "0,1" },
        { 0.05, "+0,1" },
        { -1.04, moins + "1,0" },
        { 0.96, "+1,0" },
    };
    // Nothing is measured into it: the expected figures are the ones set by hand in
    // chiffresSortie.
    const hote::Releves sortie (48000.0, 1, 48000, 10);
    for (const auto& c : cas)
    {
        hote::DonneesImage donnees;
        donnees.sortie = &sortie;
        donnees.chiffresEntree.integree = -0.04;
        donnees.chiffresEntree.creteVraie = c.creteVraie;
        donnees.chiffresEntree.plage = -0.0;
        donnees.chiffresSortie.integree = -14.04;
        donnees.chiffresSortie.creteVraie = c.creteVraie;
        donnees.chiffresSortie.plage = 6.04;
        const auto fleche = texteUtf8 (" \xe2\x86\x92 ");
        const auto titre = hote::chiffresTitre (donnees, 75.0);
        // The words ahead of the value are part of the match, so a sign before 0,0 makes it fail.
        EXPECT_TRUE (titre.contains ("true peak " + c.attendu + fleche + c.attendu + " dBTP"))
            << "true peak " << c.creteVraie << " dBTP: " << titre;
        EXPECT_TRUE (titre.contains ("0,0" + fleche + moins + "14,0 LUFS")) << titre;
        EXPECT_TRUE (titre.contains ("range 0,0" + fleche + "6,0 LU")) << titre;
        EXPECT_TRUE (titre.endsWith ("1:15")) << titre;
    }
}
