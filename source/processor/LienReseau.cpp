#include "processor/LienReseau.h"

#include "parametres/Parametres.h"

juce::var rapportParametres (const juce::AudioProcessor& processeur)
{
    juce::Array<juce::var> rapport;

    for (auto* p : processeur.getParameters())
    {
        auto* parametre = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (parametre == nullptr)
            continue;

        const auto& plage = parametre->getNormalisableRange();
        const float valeur = parametre->getValue();
        const auto unite = parametre->getLabel();
        auto texte = parametre->getCurrentValueAsText();
        if (unite.isNotEmpty() && ! texte.endsWith (unite))
            texte << ' ' << unite;

        auto* objet = new juce::DynamicObject();
        objet->setProperty ("id", parametre->getParameterID());
        objet->setProperty ("nom", parametre->getName (40));
        objet->setProperty ("valeur", valeur);
        objet->setProperty ("brut", plage.snapToLegalValue (plage.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, valeur))));
        objet->setProperty ("texte", texte);
        objet->setProperty ("pas", parametre->getNumSteps());
        rapport.add (objet);
    }

    return rapport;
}

void lierMembre (mirelda::reseau::Membre& membre, juce::AudioProcessorValueTreeState& parametres)
{
    membre.logiciel = juce::PluginHostType().getHostDescription();
    membre.lireParametres = [&parametres] { return rapportParametres (parametres.processor); };

    // Requests arrive on the message thread, like every edit the plug-in makes itself.
    membre.regler = [&parametres] (const juce::String& id, float valeur) {
        if (auto* parametre = parametres.getParameter (id))
            if (const auto normalisee = normaliseeLegale (*parametre, valeur))
                ecrireSiChange (*parametre, *normalisee);
    };
    membre.reglerBrut = [&parametres] (const juce::String& id, float brut) {
        if (auto* parametre = parametres.getParameter (id))
            if (const auto normalisee = normaliseeDuBrut (*parametre, brut))
                ecrireSiChange (*parametre, *normalisee);
    };

    // JUCE's LV2 build step writes the bundle's description with a program that constructs the
    // processor and its editor to ask them what they are: that is no instance, and no leader
    // should ever see it.
    const bool descriptionLv2 = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFileName() == "juce_lv2_helper";
    if (! descriptionLv2 && ! membre.isThreadRunning())
        membre.startThread (juce::Thread::Priority::low);
}
