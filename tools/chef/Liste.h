#pragma once

#include "chef/Instances.h"

namespace chef
{
/** The instances as a table: one line each, after a header line. */
juce::String tableau (const std::vector<Instance>& instances);

/** The instances as one JSON array. */
juce::String json (const std::vector<Instance>& instances);

/** `orvane-chef list`: listens, waits, prints the instances; 0 even when there is none. */
int lister (const Arguments& a);
}
