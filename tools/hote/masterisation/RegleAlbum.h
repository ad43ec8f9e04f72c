#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace hote
{
/** How an album's one gain is chosen: its integrated loudness (the blocks of all its files gated
    together) at the target, or its loudest file's (AES TD1008's rule: the loudest track at the
    target, the others as much below it as they were). */
enum class RegleAlbum
{
    integree,
    plusForte
};

inline const char* nomRegleAlbum (RegleAlbum r) { return r == RegleAlbum::plusForte ? "loudest" : "integrated"; }

inline std::optional<RegleAlbum> lireRegleAlbum (const juce::String& nom)
{
    for (const auto r : { RegleAlbum::integree, RegleAlbum::plusForte })
        if (nom == nomRegleAlbum (r))
            return r;
    return std::nullopt;
}
}
