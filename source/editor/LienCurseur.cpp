/*
 * Carries values both ways between a parameter and a slider. The constructor copies the
 * parameter's text conversion and range to the slider, sends the first value, and only then starts
 * listening. Parameter changes enter through suivreParametre, which raises suitParametre so that
 * sliderValueChanged does not write them back. User changes go out as a gesture whose extent
 * depends on souris and geste.
 */
#include "editor/LienCurseur.h"

LienCurseur::LienCurseur (juce::RangedAudioParameter& parametre, juce::Slider& c)
    : curseur (c), attache (parametre, [this] (float v) { suivreParametre (v); })
{
    // These functions keep a reference to the parameter, so it must outlive their use by the
    // slider.
    curseur.valueFromTextFunction = [&parametre] (const juce::String& texte) {
        return (double) parametre.convertFrom0to1 (parametre.getValueForText (texte));
    };
    curseur.textFromValueFunction = [&parametre] (double valeur) {
        return parametre.getText (parametre.convertTo0to1 ((float) valeur), 0);
    };

    // The parameter's own float mapping and snapping, on the slider's double range.
    const auto plage = parametre.getNormalisableRange();
    // Wraps an operation of the float range for the slider's double one; each wrapper owns a copy
    // of the range and refreshes its bounds on every call.
    const auto avec = [plage] (auto operation) {
        return [p = plage, operation] (double debut, double fin, double v) mutable {
            p.start = (float) debut;
            p.end = (float) fin;
            return (double) operation (p, (float) v);
        };
    };
    juce::NormalisableRange<double> plageCurseur { (double) plage.start, (double) plage.end,
                                                   avec ([] (auto& p, float v) { return p.convertFrom0to1 (v); }),
                                                   avec ([] (auto& p, float v) { return p.convertTo0to1 (v); }),
                                                   avec ([] (auto& p, float v) { return p.snapToLegalValue (v); }) };
    plageCurseur.interval = plage.interval;
    plageCurseur.skew = plage.skew;
    plageCurseur.symmetricSkew = plage.symmetricSkew;
    curseur.setNormalisableRange (plageCurseur);

    attache.sendInitialUpdate();
    curseur.valueChanged();
    // Registered after the first update, so that opening an editor writes nothing to the
    // parameter.
    curseur.addListener (this);
}

LienCurseur::~LienCurseur() { curseur.removeListener (this); }

void LienCurseur::suivreParametre (float valeur)
{
    const juce::ScopedValueSetter<bool> garde (suitParametre, true);
    curseur.setValue (valeur, juce::sendNotificationSync);
}

void LienCurseur::sliderValueChanged (juce::Slider*)
{
    if (suitParametre)
        return;

    const auto valeur = (float) curseur.getValue();
    // Without a drag under way, as with a value typed or set by code, no end call will follow, so
    // the gesture is opened and closed here.
    if (! souris)
    {
        attache.setValueAsCompleteGesture (valeur);
        return;
    }
    if (! geste)
    {
        attache.beginGesture();
        geste = true;
    }
    attache.setValueAsPartOfGesture (valeur);
}

void LienCurseur::sliderDragStarted (juce::Slider*) { souris = true; }

void LienCurseur::sliderDragEnded (juce::Slider*)
{
    // A press that changed nothing opened no gesture, so there is none to close.
    if (geste)
        attache.endGesture();
    souris = geste = false;
}
