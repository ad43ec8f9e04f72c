/*
 * Listens to every parameter of a processor and turns each callback into a line of text, so that a
 * test can compare `events` with the list `oneGestureEach` builds. The processor must outlive the
 * log, whose destructor still calls its parameters.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Records, in order, every gesture start, value change and gesture end on the parameters. */
struct GestureLog : juce::AudioProcessorParameter::Listener
{
    explicit GestureLog (juce::AudioProcessor& p) : parameters (p.getParameters())
    {
        for (auto* parameter : parameters)
            parameter->addListener (this);
    }

    ~GestureLog() override
    {
        for (auto* parameter : parameters)
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float) override { events.add ("value " + id (index)); }
    void parameterGestureChanged (int index, bool starting) override { events.add ((starting ? "begin " : "end ") + id (index)); }

    juce::String id (int index) const
    {
        /* Every parameter that reports must be an AudioProcessorParameterWithID, since the cast
           result is used directly. */
        return dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[index])->paramID;
    }

    static juce::StringArray oneGestureEach (const juce::StringArray& ids)
    {
        /* For ids a and b: begin a, value a, end a, begin b, value b, end b. */
        juce::StringArray expected;
        for (const auto& id : ids)
            expected.addArray (juce::StringArray { "begin " + id, "value " + id, "end " + id });
        return expected;
    }

    juce::Array<juce::AudioProcessorParameter*> parameters;
    juce::StringArray events;
};
