#pragma once

namespace chef
{
struct Arguments;

/** `orvane-chef set`: listens, waits, checks the target and the assignments against what the
    instances reported, sends the requests and prints what each instance confirms. */
int regler (const Arguments& a);
}
