// The built Orvane.vst3 as a host sees it: loaded through JUCE's VST3 hosting, not linked in.
#include "hote/Fichiers.h"
#include "hote/Module.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<juce::AudioPluginInstance> charger (double taux = 48000.0)
{
    juce::String erreur;
    auto instance = hote::chargerModule (moduleConstruit(), taux, 512, erreur);
    EXPECT_NE (instance, nullptr) << erreur;
    return instance;
}
}

TEST (ModuleVst3, factoryDeclaresTheIdentityHostsScan)
{
    hote::Usine usine;
    ASSERT_TRUE (hote::lireUsine (moduleConstruit(), usine).wasOk());
    EXPECT_EQ (usine.vendeur, "Mirelda");
    EXPECT_EQ (usine.courriel, "");
    EXPECT_TRUE (usine.adresseWeb.isNotEmpty());
    EXPECT_EQ (usine.drapeaux & 0x10, 0x10) << "factory uses Unicode strings";

    ASSERT_EQ (usine.classes.size(), 2u);
    const char* categories[] = { "Audio Module Class", "Component Controller Class" };
    for (size_t i = 0; i < 2; ++i)
    {
        const auto& c = usine.classes[i];
        EXPECT_EQ (c.categorie, categories[i]);
        EXPECT_EQ (c.nom, "Orvane");
        EXPECT_EQ (c.vendeur, "Mirelda");
        EXPECT_EQ (c.version, "1.0.0");
        EXPECT_EQ (c.sousCategories, "Fx|Dynamics|Mastering");
        EXPECT_TRUE (c.versionSdk.startsWith ("VST 3.")) << c.versionSdk;
        EXPECT_EQ (c.drapeaux, 0u);
        EXPECT_EQ (c.cardinalite, 0x7fffffff);
        EXPECT_EQ (juce::String::fromUTF8 ((const char*) c.identifiant + 8, 4), "Mrld");
        EXPECT_EQ (juce::String::fromUTF8 ((const char*) c.identifiant + 12, 4), "Orvn");
    }
}

TEST (ModuleVst3, hostSeesOurFiveParametersThenTheWrappersBypass)
{
    auto instance = charger();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Orvane");
    EXPECT_EQ (instance->getBus (true, 0)->getName(), "Entree");
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Sortie");

    struct Attendu
    {
        const char* id;
        const char* nom;
        float defautNormalise;
        const char* texte;
        const char* unite;
    };
    const Attendu attendus[] = {
        { "entree", "Input", 0.0f, "0.0", "dB" },
        { "plafond", "Ceiling", 5.0f / 6.0f, "-1.0", "dBTP" },
        { "caractere", "Clip / Limit", 0.5f, "50", "%" },
        { "douceur", "Soft", 0.3f, "30", "%" },
        { "delta", "Delta", 0.0f, "Off", "" },
        { nullptr, "Bypass", 0.0f, "Off", "" },
    };

    const auto& parametres = instance->getParameters();
    ASSERT_EQ (parametres.size(), 6);
    for (int i = 0; i < 6; ++i)
    {
        const auto& a = attendus[i];
        auto* p = parametres[i];
        EXPECT_EQ (p->getName (64), a.nom);
        EXPECT_NEAR (p->getDefaultValue(), a.defautNormalise, 1e-6f) << a.nom;
        EXPECT_NEAR (p->getValue(), a.defautNormalise, 1e-6f) << a.nom;
        EXPECT_EQ (p->getText (p->getValue(), 64), a.texte) << a.nom;
        EXPECT_EQ (p->getLabel(), a.unite) << a.nom;
        EXPECT_TRUE (p->isAutomatable()) << a.nom;
        if (a.id != nullptr)
        {
            EXPECT_EQ (hote::trouverParametre (*instance, a.id), p) << a.id;
        }
    }
    EXPECT_EQ (parametres[4]->getNumSteps(), 2);
    EXPECT_NEAR (parametres[0]->getValueForText ("12"), 0.5f, 1e-6f);
    EXPECT_NEAR (parametres[1]->getValueForText ("-3"), 0.5f, 1e-6f);
}

TEST (ModuleVst3, acceptsExactlyMonoToMonoAndStereoToStereo)
{
    auto instance = charger();
    ASSERT_NE (instance, nullptr);
    using S = juce::AudioChannelSet;
    struct Cas
    {
        S entree, sortie;
        bool accepte;
    };
    const Cas cas[] = {
        { S::mono(), S::mono(), true },          { S::stereo(), S::stereo(), true },
        { S::mono(), S::stereo(), false },       { S::stereo(), S::mono(), false },
        { S::createLCR(), S::createLCR(), false }, { S::quadraphonic(), S::quadraphonic(), false },
        { S::create5point1(), S::create5point1(), false },
    };
    for (const auto& c : cas)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (c.entree);
        l.outputBuses.add (c.sortie);
        EXPECT_EQ (instance->checkBusesLayoutSupported (l), c.accepte)
            << c.entree.getDescription() << " -> " << c.sortie.getDescription();
    }
}

TEST (ModuleVst3, programsAreInertAndThereIsNoTail)
{
    auto instance = charger();
    ASSERT_NE (instance, nullptr);
    EXPECT_LE (instance->getNumPrograms(), 1);
    EXPECT_EQ (instance->getCurrentProgram(), 0);
    instance->setCurrentProgram (3);
    EXPECT_EQ (instance->getCurrentProgram(), 0);
    EXPECT_EQ (instance->getProgramName (0), "");
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
}
