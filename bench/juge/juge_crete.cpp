// orvane-juge FILE...: for each file, one line `FILE<TAB>dBTP<TAB>LUFS` on standard output: the
// true peak of its ideal reconstruction and its integrated loudness, measured apart from the
// plug-in's own meters to judge what any loudness normaliser made.
#include "juge/Jugement.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: orvane-juge FILE...\n";
        return 2;
    }
    int code = 0;
    for (int i = 1; i < argc; ++i)
    {
        Jugement jugement;
        if (auto r = juger (juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]), jugement); r.failed())
        {
            std::cerr << "orvane-juge: " << r.getErrorMessage() << std::endl;
            code = 1;
            continue;
        }
        std::cout << ligneJugement (argv[i], jugement) << std::endl;
    }
    return code;
}
