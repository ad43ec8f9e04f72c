#include "commun/Boucle.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/timerfd.h>
#include <unistd.h>

// The framework's own step of the message loop: waits in poll() for the next message or
// descriptor event and dispatches it. Its wrappers either spin (runDispatchLoopUntil sleeps
// 1 ms at a time) or can run only once per process (runDispatchLoop).
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace outils
{
namespace
{
volatile std::sig_atomic_t arret = 0;
int tubeSignal[2] = { -1, -1 };

extern "C" void signalRecu (int)
{
    arret = 1;
    const char octet = 0;
    [[maybe_unused]] const auto n = ::write (tubeSignal[1], &octet, 1);
}

void vider (int descripteur)
{
    char tampon[64];
    while (::read (descripteur, tampon, sizeof (tampon)) > 0) {}
}
}

Boucle::Boucle() : minuterie (::timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
    if (minuterie >= 0)
        juce::LinuxEventLoop::registerFdCallback (minuterie, [] (int d) { vider (d); });
}

Boucle::~Boucle()
{
    if (minuterie >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback (minuterie);
        ::close (minuterie);
    }
}

void Boucle::arreterSurSignal()
{
    if (tubeSignal[0] < 0 && ::pipe2 (tubeSignal, O_NONBLOCK | O_CLOEXEC) == 0)
        juce::LinuxEventLoop::registerFdCallback (tubeSignal[0], [] (int d) { vider (d); });
    std::signal (SIGINT, signalRecu);
    std::signal (SIGTERM, signalRecu);
}

bool Boucle::arretDemande() const noexcept { return arret != 0; }

void Boucle::reveillerDans (int ms)
{
    if (minuterie < 0)
        return;
    itimerspec quand {};
    quand.it_value.tv_sec = ms / 1000;
    quand.it_value.tv_nsec = (long) (ms % 1000) * 1000000L + 1; // 0 would disarm it
    ::timerfd_settime (minuterie, 0, &quand, nullptr);
}

bool Boucle::tournerJusqua (const std::function<bool()>& condition, int ms)
{
    const auto fin = juce::Time::getMillisecondCounterHiRes() + ms;
    if (ms >= 0)
        reveillerDans (ms);

    while (! condition())
    {
        if (arret != 0 || (ms >= 0 && juce::Time::getMillisecondCounterHiRes() >= fin))
            return false;
        juce::dispatchNextMessageOnSystemQueue (false);
    }
    return true;
}
}
