/*
 * Renders a batch by giving each input to a child and gathering what the children report.
 * rendreLot turns the inputs into plans, has verifier refuse conflicts before anything is created,
 * makes the folders, measures a common gain for an album, then runs the tasks and writes the
 * summary. Plans, issues and the table's lines share one index. Tasks have another, since files
 * that failed in the album step get none; indices leads from a task back to its plan.
 */
#include "hote/RenduLot.h"
#include "hote/Album.h"
#include "hote/Cible.h"
#include "hote/EcritureAtomique.h"
#include "hote/EcritureAudio.h"
#include "hote/LigneCommande.h"
#include "hote/Lot.h"
#include "hote/Masterisation.h"
#include "hote/Rapport.h"

#include <iostream>
#include <map>
#include <unistd.h>

namespace hote
{
namespace
{
constexpr const char* nomResume = "resume.csv";

/** What one input of the batch writes. */
struct Plan
{
    juce::File entree, sortie, rapport, image;
};

/** The arguments of the child that renders one file as the batch asks. */
juce::StringArray argumentsEnfant (const DemandeLot& d, const Plan& p, std::optional<double> gainAlbum)
{
    juce::StringArray a { "render", p.entree.getFullPathName(), p.sortie.getFullPathName(),
                          "--module", d.module.getFullPathName(), "--block", juce::String (d.options.tailleBloc) };
    // One decimal only: 3.14 reaches the child as 3.1.
    const auto nombre = [] (double x) { return juce::String (x, 1); };
    if (d.options.bits)
        a.addArray ({ "--bits", juce::String (*d.options.bits) });
    // The album's gain wins over the batch's own. The target is still sent below, and --album
    // marks that pairing.
    if (gainAlbum)
        a.addArray ({ "--gain", nombre (*gainAlbum), "--album" });
    else if (d.gain)
        a.addArray ({ "--gain", nombre (*d.gain) });
    if (d.visee)
        a.addArray ({ "--cible", juce::String (d.visee->cible) }); // as given: a target is not rounded
    // Without a target or a gain the ceiling stays off the line, so that the id=value settings at
    // its end can still decide it.
    if (d.visee || d.gain)
        a.addArray ({ "--plafond", nombre (d.plafond) });
    if (d.automatique)
        a.add ("--auto");
    if (p.rapport != juce::File())
        a.addArray ({ "--rapport", p.rapport.getFullPathName() });
    if (p.image != juce::File())
        a.addArray ({ "--image", p.image.getFullPathName() });
    for (const auto& [id, valeur] : d.options.parametres)
        a.add (id + "=" + valeur);
    return a;
}

/** The refusal of a batch that would write twice to one place, over its input, or over what is
    there without --force; empty when none. */
juce::String verifier (const DemandeLot& d, const std::vector<Plan>& plans)
{
    std::map<juce::String, juce::String> ecrits; // what is written, by whom
    juce::StringArray existants;
    for (const auto& p : plans)
    {
        if (auto r = verifierSortieAudio (p.sortie, d.options.bits); r.failed())
            return r.getErrorMessage();
        for (const auto& f : { p.sortie, p.rapport, p.image })
        {
            if (f == juce::File())
                continue;
            // Reports and images share this map with the audio. /a/x.wav and /b/x.wav clash on
            // x.wav; x.wav and x.flac have distinct outputs but clash on x.json when reports are
            // asked for.
            if (const auto deja = ecrits.find (f.getFullPathName()); deja != ecrits.end())
                return p.entree.getFileName() + " and " + deja->second + " would both go to " + f.getFullPathName();
            ecrits[f.getFullPathName()] = p.entree.getFullPathName();
            // Tested whatever d.force says: --force allows replacing an earlier output, not the
            // input being read.
            if (f == p.entree)
                return p.entree.getFullPathName() + " would be written over by its own render";
            // Collected rather than returned at once, so that a conflict --force cannot lift, in a
            // later plan, is reported first.
            if (f.exists() && ! d.force)
                existants.add (f.getFullPathName());
        }
    }
    // The summary belongs to no plan, so the loop above has not looked at it.
    if (d.dossierRapports != juce::File() && d.dossierRapports.getChildFile (nomResume).exists() && ! d.force)
        existants.add (d.dossierRapports.getChildFile (nomResume).getFullPathName());
    // A folder not asked for is an empty File, which does not exist and so passes.
    for (const auto& dossier : { d.dossier, d.dossierRapports, d.dossierImages })
        if (dossier.existsAsFile())
            return dossier.getFullPathName() + " is a file, not a folder";
    if (existants.isEmpty())
        return {};
    // Names the first and counts the others: three existing files give the first path "and 2
    // more".
    return existants[0] + (existants.size() > 1 ? " and " + juce::String (existants.size() - 1) + " more" : juce::String())
           + " already there; --force writes over them";
}

/** The progress of every file, one line each: redrawn in place on a terminal, else a line when a
    file ends. */
class Tableau
{
public:
    Tableau (const std::vector<Plan>& plans) : lignes (plans.size()), noms ((size_t) plans.size())
    {
        for (size_t i = 0; i < plans.size(); ++i)
            noms[i] = plans[i].entree.getFileName();
        // Only stderr is tested because the redrawn table goes there; the plain lines for finished
        // files go to stdout.
        terminal = isatty (STDERR_FILENO) != 0;
    }

    // `tache` is an index into the plans, not into the tasks run. `fin` is null while the file is
    // in progress, and `f` is then a fraction, cut to a whole percent: 0.429 shows as 42%.
    void montrer (int tache, double f, const Issue* fin, const juce::String& etape)
    {
        auto& ligne = lignes[(size_t) tache];
        if (fin == nullptr)
            ligne = etape + " " + juce::String ((int) (f * 100.0)) + "%";
        else
            ligne = fin->reussie ? "done" + (fin->lignes.isEmpty() ? juce::String() : ": " + fin->lignes[0]) : "FAILED: " + fin->erreur;

        if (terminal)
        {
            // Moves the cursor up to the first line of the previous draw; the first draw has
            // nothing to go back over. Other output on the terminal between two draws would make
            // this count wrong.
            if (dessinees > 0)
                std::cerr << "\x1b[" << dessinees << "F";
            // Each line is erased before it is written, or a shorter text would leave the end of
            // the longer one visible.
            for (size_t i = 0; i < lignes.size(); ++i)
                std::cerr << "\x1b[2K" << noms[i] << "  " << lignes[i] << '\n';
            std::cerr << std::flush;
            dessinees = (int) lignes.size();
        }
        else if (fin != nullptr)
            std::cout << noms[(size_t) tache] << "  " << ligne << std::endl;
    }

private:
    std::vector<juce::String> lignes, noms;
    bool terminal = false;
    int dessinees = 0;
};
}

int rendreLot (const DemandeLot& d)
{
    std::vector<Plan> plans;
    for (const auto& chemin : d.entrees)
    {
        const juce::File entree (chemin);
        Plan p { entree, d.dossier.getChildFile (entree.getFileName()), {}, {} };
        if (d.dossierRapports != juce::File())
            p.rapport = d.dossierRapports.getChildFile (entree.getFileNameWithoutExtension() + ".json");
        if (d.dossierImages != juce::File())
            p.image = d.dossierImages.getChildFile (entree.getFileNameWithoutExtension() + ".png");
        plans.push_back (p);
    }
    // Comes before the folders are made, so a refused batch leaves the disk as it was.
    if (auto refus = verifier (d, plans); refus.isNotEmpty())
        return refuser (refus);
    for (const auto& dossier : { d.dossier, d.dossierRapports, d.dossierImages })
        if (dossier != juce::File() && ! dossier.createDirectory())
            return echouer ("cannot make the folder " + dossier.getFullPathName());

    // One per plan, in the same order. Until the children have run, a non-empty erreur is what
    // marks a file as failed.
    std::vector<Issue> issues (plans.size());
    std::optional<double> gainAlbum;
    if (d.album)
    {
        // The files that cannot be read are out of the album, and reported as failed.
        std::vector<std::unique_ptr<SimulationFichier>> fichiers;
        // membres[k] is the plan of fichiers[k]: with three plans and the second unreadable, it
        // holds 0 and 2.
        std::vector<size_t> membres; // their plans
        const auto reglages = reglagesDesSimulations (d.options, d.plafond);
        for (size_t i = 0; i < plans.size(); ++i)
        {
            auto f = std::make_unique<SimulationFichier>();
            if (auto r = f->ouvrir (plans[i].entree, reglages); r.failed())
            {
                issues[i].erreur = r.getErrorMessage();
                continue;
            }
            fichiers.push_back (std::move (f));
            membres.push_back (i);
        }
        if (! fichiers.empty())
        {
            std::cerr << "measuring the album's " << fichiers.size() << " files" << std::endl;
            // Needs d.visee to be set, which lireCible ensures by refusing a batch's --album
            // without a target. With no decision, every file that opened is marked failed, so none
            // is rendered without the common gain.
            if (const auto decision = deciderAlbum (fichiers, *d.visee, d.paralleles))
            {
                gainAlbum = decision->gain;
                std::cout << "album: " << bilanCible (*decision, *d.visee) << std::endl;
            }
            else
                for (const auto i : membres)
                    issues[i].erreur = "no loudness to measure in the album: all of it is silent";
        }
    }

    std::vector<Tache> taches;
    std::vector<size_t> indices;
    // A file that failed already (out of the album) is not rendered.
    const auto echoue = [&] (size_t i) { return issues[i].erreur.isNotEmpty(); };
    for (size_t i = 0; i < plans.size(); ++i)
        if (! echoue (i))
        {
            taches.push_back ({ plans[i].entree.getFileName(), argumentsEnfant (d, plans[i], gainAlbum) });
            indices.push_back (i);
        }

    Tableau tableau (plans);
    // No task will report on these files, so their failure is shown now.
    for (size_t i = 0; i < plans.size(); ++i)
        if (echoue (i))
            tableau.montrer ((int) i, 0.0, &issues[i], {});
    const auto faites = executerLot (taches, d.paralleles, [&] (int t, double f, const juce::String& etape, const Issue* fin) {
        tableau.montrer ((int) indices[(size_t) t], f, fin, etape);
    });
    // Writes only to the files that ran, which keeps the errors recorded during the album step.
    for (size_t t = 0; t < faites.size(); ++t)
        issues[indices[t]] = faites[t];

    int echecs = 0;
    // Built from the issues, so rows follow the order of the inputs whichever child ends first. A
    // failed file has no row and only raises the count.
    juce::String resume = enteteCsv();
    for (const auto& issue : issues)
    {
        echecs += issue.reussie ? 0 : 1;
        if (issue.reussie && issue.csv.isNotEmpty())
            resume << issue.csv << "\r\n";
    }
    // Written even when some files failed. If the writing itself fails, the batch returns an error
    // although its renders are in place.
    if (d.dossierRapports != juce::File())
        if (auto r = ecrireTexte (d.dossierRapports.getChildFile (nomResume), resume); r.failed())
            return echouer (r.getErrorMessage());

    std::cout << (int) plans.size() - echecs << " of " << plans.size() << " files rendered into " << d.dossier.getFullPathName()
              << std::endl;
    // An interruption outranks failures and has its own code; otherwise one failed file is enough
    // for 1.
    return lotInterrompu() ? codeInterrompu : echecs == 0 ? 0 : 1;
}
}
