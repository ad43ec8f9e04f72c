// orvane-unites-lv2 URI DSP.TTL: appends to an LV2 bundle's description what JUCE does not write:
// the parameters' units and steps, so that LV2 hosts show and step them as VST3 hosts do, and the
// plug-in's class, under which hosts file it (VST3 hosts under Dynamics and Mastering). JUCE's
// build step writes dsp.ttl afresh each time; this runs after it.
#include "parametres/Definitions.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
void ecrireUnite (std::FILE* f, const DefinitionParametre& d)
{
    if (std::strcmp (d.unite, "dB") == 0)
        std::fputs ("units:db", f);
    else if (std::strcmp (d.unite, "%") == 0)
        std::fputs ("units:pc", f);
    else
        std::fprintf (f, "[ a units:Unit ; rdfs:label \"%s\" ; units:symbol \"%s\" ; units:render \"%%.%df %s\" ]",
                      d.unite, d.unite, d.decimales, d.unite);
}
}

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fputs ("usage: orvane-unites-lv2 URI DSP.TTL\n", stderr);
        return 2;
    }
    std::FILE* f = std::fopen (argv[2], "a");
    if (f == nullptr)
    {
        std::perror (argv[2]);
        return 1;
    }

    std::fprintf (f, "\n@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                     "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                     "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                     "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                     "@prefix plug:  <%s:> .\n",
                  argv[1]);
    std::fprintf (f, "\n<%s>\n\ta lv2:LimiterPlugin .\n", argv[1]);
    for (const auto& d : definitionsParametres)
    {
        if (d.interrupteur)
            continue; // already a toggle
        std::fprintf (f, "\nplug:%s\n\tunits:unit ", d.id);
        ecrireUnite (f, d);
        std::fprintf (f, " ;\n\tpprop:rangeSteps %ld", std::lround ((d.fin - d.debut) / d.pas) + 1);
        if (d.decimales == 0)
            std::fputs (" ;\n\tlv2:portProperty lv2:integer", f);
        std::fputs (" .\n", f);
    }
    return std::fclose (f) == 0 ? 0 : 1;
}
