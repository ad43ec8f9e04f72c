#pragma once

// A live instance and a leader of plain sockets it has introduced itself to, with readers for
// the reports it sends.
#include "helpers/Reseau.h"
#include "parametres/Parametres.h"
#include "processor/LienReseau.h"
#include "processor/OrvaneProcessor.h"

#include <gtest/gtest.h>

using namespace mirelda::reseau;

inline float raw (OrvaneProcessor& p, const char* id) { return p.parametres.getRawParameterValue (id)->load(); }

/** The parameter `id`'s object in a report. */
inline juce::var entry (const juce::var& report, const char* id)
{
    if (auto* array = report.getArray())
        for (const auto& e : *array)
            if (e.getProperty ("id", {}).toString() == id)
                return e;
    return {};
}

inline juce::StringArray fieldNames (const juce::var& object)
{
    juce::StringArray names;
    if (auto* o = object.getDynamicObject())
        for (const auto& p : o->getProperties())
            names.add (p.name.toString());
    return names;
}

/** A leader of plain sockets on one of the six ports, and an instance that has introduced
    itself to it. */
class MemberWithRawLeader : public ::testing::Test
{
protected:
    void connect (int portOffset = 0)
    {
        leader = std::make_unique<RawLeader> (lirePort() + portOffset);
        ASSERT_TRUE (leader->isListening());
        processor = std::make_unique<OrvaneProcessor>();
        ASSERT_TRUE (leader->accept (20000));
        bonjour = leader->receive();
        ASSERT_EQ (typeDe (bonjour), "bonjour");
    }

    /** Sends a request that sets `caractere` to `value` after the message under test, and waits
        until it is applied: messages are read in order, so the one before it has been too. */
    void sendThenSync (const juce::var& message, float value)
    {
        ASSERT_TRUE (leader->sendMessage (message));
        sendThenSyncOn (ids::caractere, value);
    }

    /** Sets `id` to `value` by a request and waits until it is applied. */
    void sendThenSyncOn (const char* id, float value)
    {
        ASSERT_TRUE (leader->sendMessage (messageReglerBrut (id, value)));
        ASSERT_TRUE (pumpUntil ([&] { return raw (*processor, id) == value; }, 20000)) << "the sync request never arrived";
    }

    std::unique_ptr<RawLeader> leader;
    std::unique_ptr<OrvaneProcessor> processor;
    juce::var bonjour;
};
