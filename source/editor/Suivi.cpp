#include "editor/Suivi.h"

namespace mirelda::theme
{
bool modeSombreActif() { return juce::Desktop::getInstance().isDarkModeActive(); }

// The starting state is read without calling rappel, so the owner applies the first theme itself.
Suivi::Suivi (std::function<void (bool)> r, std::function<bool()> lire)
    : rappel (std::move (r)), lireModeSombre (std::move (lire)), sombre (lireModeSombre())
{
    juce::Desktop::getInstance().addDarkModeSettingListener (this);
}

Suivi::~Suivi() { juce::Desktop::getInstance().removeDarkModeSettingListener (this); }

void Suivi::darkModeSettingChanged() { verifier(); }

void Suivi::verifier()
{
    const bool s = lireModeSombre();
    if (s == sombre)
        return;
    // Stored before the callback runs, so a nested check sees the new state and does not report it
    // twice.
    sombre = s;
    if (rappel)
        rappel (s);
}
}
