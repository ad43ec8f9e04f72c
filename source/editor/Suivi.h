#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mirelda::theme
{
/** Whether the desktop reports dark mode. */
bool modeSombreActif();

/** Follows the desktop's dark or light appearance: calls `rappel` with the new state whenever it
    changes, from the desktop's notification or from the editor's own poll (some desktops never
    notify). Registered with the desktop for its whole life. Message thread only. */
class Suivi : public juce::DarkModeSettingListener
{
public:
    /** `lireModeSombre` reads the setting: the desktop's, or a test's. */
    explicit Suivi (std::function<void (bool)> rappel, std::function<bool()> lireModeSombre = modeSombreActif);
    ~Suivi() override;

    void darkModeSettingChanged() override;

    /** The poll's step: compares the setting with the last state seen and reports a change. */
    void verifier();

    std::function<void (bool)> rappel;
    std::function<bool()> lireModeSombre;
    bool sombre = false; // the last state seen

    JUCE_DECLARE_NON_COPYABLE (Suivi)
};
}
