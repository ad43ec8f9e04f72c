// A batch's last words, without running one.
#include "commun/Sortie.h"
#include "hote/lot/BilanLot.h"

#include <gtest/gtest.h>

TEST (BilanLot, theExitCodeAndTheSummarySayWhatBecameOfEveryFile)
{
    using hote::Statut;
    // Files that are done, not conforming or kept from an earlier run all count as rendered: one
    // not conforming, one failed and one done make "2 of 3". An interruption takes the exit code
    // even when a file has failed, as the fifth case shows.
    struct Cas
    {
        std::vector<Statut> statuts;
        bool interrompu;
        int code;
        const char* ligne;
    };
    // clang-format off
    const Cas cas[] = {
        { { Statut::fait, Statut::fait }, false, outils::codeReussi, "2 of 2 files rendered into out" },
        { { Statut::fait, Statut::nonConforme }, false, outils::codeNonConforme, "2 of 2 files rendered into out; 1 not conforming" },
        // A failure outweighs a result that is not as asked.
        { { Statut::nonConforme, Statut::echoue, Statut::fait }, false, outils::codeEchec, "2 of 3 files rendered into out; 1 not conforming, 1 failed" },
        { { Statut::garde, Statut::fait }, false, outils::codeReussi, "2 of 2 files rendered into out; 1 kept from an earlier run" },
        { { Statut::fait, Statut::echoue, Statut::nonLance, Statut::nonLance }, true, outils::codeInterrompu,
          "1 of 4 files rendered before the interruption; 2 not run, 1 failed" },
        { { Statut::nonLance }, true, outils::codeInterrompu, "0 of 1 files rendered before the interruption; 1 not run" },
    };
    // clang-format on
    for (const auto& c : cas)
    {
        std::vector<hote::FinFichier> fins;
        // The paths are made up, since the summary is built from these records alone. Every status
        // but `fait` gets a reason, so both empty and filled last columns are tried.
        for (size_t i = 0; i < c.statuts.size(); ++i)
            fins.push_back ({ "/in/" + juce::String ((int) i) + ".wav", c.statuts[i], c.statuts[i] == Statut::fait ? "" : "why", {} });
        const auto b = hote::dresserBilan (fins, "out", c.interrompu);
        EXPECT_EQ (b.code, c.code) << c.ligne;
        EXPECT_EQ (b.ligne, c.ligne);

        // A row for every file, its status last but one, whatever became of it.
        const auto lignes = juce::StringArray::fromLines (b.csv.trimEnd());
        // The extra line is the header. The check stops the test here on a mismatch, because the
        // loop below indexes one row per file.
        ASSERT_EQ (lignes.size(), (int) fins.size() + 1) << b.csv;
        EXPECT_TRUE (lignes[0].endsWith (",target.message,status,reason")) << lignes[0];
        for (size_t i = 0; i < fins.size(); ++i)
        {
            const auto& l = lignes[(int) i + 1];
            EXPECT_TRUE (l.startsWith (fins[i].entree + ",")) << l;
            // For a file that is done the reason is empty, so its row ends with the comma after
            // the status.
            EXPECT_TRUE (l.endsWith (juce::String (",") + hote::nomStatut (fins[i].statut) + "," + fins[i].raison)) << l;
        }
    }
}
