/*
 * Wraps two libavutil calls: a once_flag guards the process-wide log level, and av_strerror fills
 * a stack buffer that becomes a juce::String.
 */
#include "hote/fichiers/JournalFFmpeg.h"

extern "C"
{
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <mutex>

namespace hote
{
void taireFFmpeg()
{
    static std::once_flag fait;
    std::call_once (fait, [] { av_log_set_level (AV_LOG_QUIET); });
}

juce::String texteErreurAv (int code)
{
    char texte[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror (code, texte, sizeof (texte));
    return juce::String (texte).toLowerCase();
}
}
