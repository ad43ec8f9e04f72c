#pragma once

// Runs a scope under a real comma-decimal locale, as a host process that set LC_NUMERIC (Qt
// applications do) would run the plug-in. The install script generates the locale; without it
// the test fails rather than passing on the "C" locale.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

class LocaleVirgule
{
public:
    LocaleVirgule() : avant (std::setlocale (LC_ALL, nullptr))
    {
        actif = std::setlocale (LC_ALL, "de_DE.UTF-8") != nullptr;
        EXPECT_TRUE (actif) << "the de_DE.UTF-8 locale is missing: run scripts/installer-dependances.sh";
        if (actif)
        {
            EXPECT_EQ (*std::localeconv()->decimal_point, ',') << "de_DE.UTF-8 should use a decimal comma";
        }
    }

    ~LocaleVirgule() { std::setlocale (LC_ALL, avant.c_str()); }

    bool actif = false;

private:
    std::string avant;
};
