#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

namespace hote
{
/** The variable that makes a child of a batch report to its parent instead of drawing a bar (its
    value is the parent's process number): it then writes on its standard output lines "progression F STAGE" (F in 0..1), "ligne TEXT" (a
    line for the user) and "csv ROW" (its line of the batch's summary), and its error, if any, on
    its standard error. */
inline constexpr const char* variableSuivi = "ORVANE_HOTE_SUIVI";

/** The words that start those lines, with their space. */
inline constexpr const char* motProgression = "progression ";
inline constexpr const char* motLigne = "ligne ";
inline constexpr const char* motCsv = "csv ";

/** One file of a batch: a name to show, the arguments of the child process that does it, and
    what the child finds on its standard input (its request). */
struct Tache
{
    juce::String nom;
    juce::StringArray arguments;
    std::string entree;
};

/** How a task ended. */
struct Issue
{
    bool reussie = false;     // the child ran to its end with exit code 0
    int code = -1;            // the child's exit code; -1 when it did not run to its end (a signal, never started)
    juce::String erreur;      // the child's last line on its standard error, when it failed
    juce::StringArray lignes; // the lines it gave for the user
    juce::String csv;         // its line of the summary, if it wrote a report
};

/** Runs each task in a child process of this program, at most `paralleles` at once (each child has
    its own engine and plug-in instance, so a file that crashes its child takes no other file down).
    `afficher` hears of a task whenever it moves: its progress in 0..1 through a stage, or its end.
    Returns the issues in the tasks' order.

    A SIGINT or SIGTERM meanwhile interrupts the batch: no more tasks start, the running children
    are sent SIGTERM (they remove their temporaries and end of it) and waited for, and the batch
    returns; lotInterrompu() then says so. A child the interruption ended (or any child that died
    of SIGINT or SIGTERM) is not reussie, with code -1 and the error "interrupted"; one that
    finished first keeps its issue, success included; a task it kept from starting is not reussie, with code -1, no error and no lines,
    and `afficher` never hears of it. A child ends with its parent too, if the parent is killed
    (see lierAuParent). Call it from the thread that lives longest, the main one: the children
    are bound to that thread. */
std::vector<Issue> executerLot (const std::vector<Tache>& taches, int paralleles,
                                const std::function<void (int tache, double progression, const juce::String& etape, const Issue* fin)>& afficher);

/** Whether the last executerLot was interrupted by a SIGINT or SIGTERM. */
bool lotInterrompu();

/** In a child of a batch (variableSuivi holds its parent's process number): makes the child get
    SIGTERM when its parent ends, however it ends (a SIGKILL included), and ends it at once if
    the parent is gone already. Nothing in any other process. */
void lierAuParent();
}
