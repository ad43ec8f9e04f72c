#include "hote/masterisation/Profils.h"
#include "hote/masterisation/Cible.h"

namespace hote
{
namespace
{
Profil lufs (const char* nom, const char* ancien, double cible, double tolerance, double plafond)
{
    Profil p {};
    p.nom = nom;
    p.ancien = ancien;
    p.mesure = MesureCible::lufs;
    p.cible = cible;
    p.bas = cible - tolerance;
    p.haut = cible + tolerance;
    p.plafond = p.crete = plafond;
    return p;
}

// LU: where a platform publishes a level it normalises to and no tolerance, the master is held
// to the render's own.
constexpr double sansTolerance = toleranceCible;

std::vector<Profil> construire()
{
    std::vector<Profil> t;

    // Spotify normalises to -14 LUFS; a master louder than that is turned down after its lossy
    // encoding, whose peaks it asks to leave 2 dB for.
    auto spotify = lufs ("spotify", "streaming", -14.0, sansTolerance, -1.0);
    spotify.plafondFort = -2.0;
    spotify.seuilFort = -14.0;
    spotify.codecs = { "pcm", "flac" };
    spotify.tauxMin = 44100, spotify.tauxMax = 192000;
    spotify.bits = { 16, 24 };
    spotify.livrable = { ".wav", nullptr, 24, 0 };
    spotify.apercus = { "vorbis:q5", "aac:256" };
    t.push_back (spotify);

    // Apple Digital Masters: 24-bit lossless at 44.1 kHz or above; Sound Check plays at -16 LUFS.
    auto apple = lufs ("apple-music", "apple", -16.0, sansTolerance, -1.0);
    apple.codecs = { "pcm", "flac", "alac" };
    apple.tauxMin = 44100, apple.tauxMax = 192000;
    apple.bits = { 24 };
    apple.livrable = { ".wav", nullptr, 24, 0 };
    apple.apercus = { "aac:256" };
    // Its masters are checked with afclip on the AAC 256 encode: no sample nor inter-sample clip.
    apple.clipsApercu = "aac:256";
    t.push_back (apple);

    // YouTube takes lossless or AAC uploads at 48 or 96 kHz, and streams AAC and Opus.
    auto youtube = lufs ("youtube", nullptr, -14.0, sansTolerance, -1.0);
    youtube.codecs = { "pcm", "flac", "aac" };
    youtube.tauxMin = 44100, youtube.tauxMax = 96000;
    youtube.bits = { 16, 24 };
    youtube.debitMin = 128;
    youtube.livrable = { ".wav", nullptr, 24, 48000 };
    youtube.apercus = { "aac:128", "opus:160" };
    t.push_back (youtube);

    // Apple Podcasts: -16 LUFS within 1 dB, MP3 or AAC at 128 kbit/s or more.
    auto podcasts = lufs ("apple-podcasts", nullptr, -16.0, 1.0, -1.0);
    podcasts.codecs = { "mp3", "aac" };
    podcasts.tauxMin = 44100, podcasts.tauxMax = 48000;
    podcasts.debitMin = 128;
    podcasts.livrable = { ".mp3", "128", 0, 44100 };
    t.push_back (podcasts);

    // EBU R 128: -23 LUFS within its general 0.5 LU (a live programme, which cannot be normalised
    // offline, has 1 LU), as a broadcast wave at 48 kHz.
    auto ebu = lufs ("ebu-r128", "ebu-r128", -23.0, 0.5, -1.0);
    ebu.codecs = { "pcm" };
    ebu.tauxMin = ebu.tauxMax = 48000;
    ebu.bits = { 16, 24 };
    ebu.livrable = { ".wav", nullptr, 24, 48000 };
    t.push_back (ebu);

    // ATSC A/85: -24 LKFS within 2 dB, -2 dBTP. It prefers for dialogue-driven content a
    // loudness anchored on the dialogue, which nothing here can tell from the rest.
    auto atsc = lufs ("atsc-a85", "atsc-a85", -24.0, 2.0, -2.0);
    atsc.codecs = { "pcm" };
    atsc.tauxMin = atsc.tauxMax = 48000;
    atsc.bits = { 16, 24 };
    atsc.livrable = { ".wav", nullptr, 24, 48000 };
    atsc.nonVerifie = { "dialogue-anchored loudness (the whole programme's is measured)" };
    t.push_back (atsc);

    // ACX (audiobooks): RMS, not loudness, and sample peaks. The render aims at the middle of its
    // RMS window under a true-peak ceiling half a dB below its peak bound, which the MP3
    // encoder's own overshoot (a few tenths of a dB) stays under.
    Profil acx {};
    acx.nom = "acx";
    acx.mesure = MesureCible::rms;
    acx.cible = -20.0;
    acx.bas = -23.0, acx.haut = -18.0;
    acx.plafond = -3.5;
    acx.cretesVraies = false;
    acx.crete = -3.0;
    acx.fondMax = -60.0;
    acx.tonTete = std::pair { 0.5, 1.0 };
    acx.tonQueue = std::pair { 1.0, 5.0 };
    acx.dureeMax = 120.0 * 60.0;
    acx.codecs = { "mp3" };
    acx.tauxMin = acx.tauxMax = 44100;
    acx.debitMin = 192;
    acx.debitConstant = true;
    acx.livrable = { ".mp3", "192", 0, 44100 };
    t.push_back (acx);
    return t;
}
}

const std::vector<Profil>& profils()
{
    static const auto table = construire();
    return table;
}

const Profil* trouverProfil (const juce::String& nom)
{
    for (const auto& p : profils())
        if (nom == p.nom || (p.ancien != nullptr && nom == p.ancien))
            return &p;
    return nullptr;
}

juce::StringArray nomsDesProfils()
{
    juce::StringArray noms;
    for (const auto& p : profils())
        noms.add (p.nom);
    for (const auto& p : profils())
        if (p.ancien != nullptr)
            noms.addIfNotAlreadyThere (p.ancien);
    return noms;
}
}
