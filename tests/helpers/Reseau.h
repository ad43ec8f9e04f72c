#pragma once

// What the network tests share: the message loop run by hand, a port range of their own, and a
// leader written with plain sockets that can say anything a hostile process could.
#include "helpers/Attente.h"
#include "reseau/Messages.h"
#include "reseau/Port.h"
#include "reseau/Trame.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

// The framework's own message pump. Its public wrapper exists only in builds that allow modal
// loops, which a plug-in's must not: the tests call the function that wrapper calls.
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

/** Runs the message loop until `condition` holds or `timeoutMs` has passed; says which. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 20000)
{
    return waitUntil ([&] {
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        return condition();
    },
                      std::chrono::milliseconds (timeoutMs));
}

inline void pumpFor (int ms)
{
    pumpUntil ([] { return false; }, ms);
}

/** Gives this process six consecutive ports of its own for its members and leaders, held until
    it ends, so that tests running side by side never meet each other's leaders, nor a real one:
    - below the kernel's range of ephemeral ports, which no outgoing connection then takes;
    - in a range reserved by a lock every test process takes in the temporary folder (the
      kernel releases it when the process ends, even by a crash), so no two test processes share
      a range;
    - each held by a socket bound without listening, which no program can bind past without
      asking to share the port (the tests' own listeners do ask; members take no such socket
      for a leader).
    Must run before the first member searches (the base port is read once per process). */
inline void useOwnTestPorts()
{
    constexpr int first = 10000, ranges = (32768 - first) / mirelda::reseau::nbPorts;
    const int start = juce::Random().nextInt (ranges);
    for (int k = 0; k < ranges; ++k)
    {
        const int base = first + ((start + k) % ranges) * mirelda::reseau::nbPorts;
        const auto lockPath = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("orvane-tests-ports-" + juce::String (base))
                                  .getFullPathName();
        const int lock = ::open (lockPath.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (lock < 0 || ::flock (lock, LOCK_EX | LOCK_NB) != 0)
        {
            if (lock >= 0)
                ::close (lock);
            continue;
        }

        std::vector<int> holders { lock };
        for (int p = base; p < base + mirelda::reseau::nbPorts; ++p)
        {
            const int holder = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const int yes = 1;
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_port = htons ((uint16_t) p);
            address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
            if (holder < 0 || ::setsockopt (holder, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes)) != 0
                || ::bind (holder, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
            {
                if (holder >= 0)
                    ::close (holder);
                break;
            }
            holders.push_back (holder);
        }
        if (holders.size() == 1 + (size_t) mirelda::reseau::nbPorts)
        {
            setenv ("MIRELDA_PORT_ESSAI", juce::String (base).toRawUTF8(), 1);
            return; // the descriptors stay open until the process ends
        }
        for (const int fd : holders)
            ::close (fd);
    }
}

/** A leader made of plain sockets: it accepts one member, reads its frames with a decoder of its
    own and can send any bytes at all. */
class RawLeader
{
public:
    explicit RawLeader (int port) { listening = listener.createListener (port, mirelda::reseau::hoteLocal); }

    bool isListening() const { return listening; }

    /** Waits for a member to connect; the message loop keeps running meanwhile. */
    bool accept (int timeoutMs = 20000)
    {
        if (! listening)
            return false;
        std::atomic<juce::StreamingSocket*> accepted { nullptr };
        std::thread waiter ([&] { if (listener.waitUntilReady (true, timeoutMs) == 1) accepted = listener.waitForNextConnection(); });
        pumpUntil ([&] { return accepted != nullptr; }, timeoutMs);
        waiter.join();
        client.reset (accepted);
        return client != nullptr;
    }

    /** Sends all of `data`, however long the member takes to read it (any thread). */
    bool sendBytes (const void* data, size_t size)
    {
        if (client == nullptr)
            return false;
        const int handle = client->getRawSocketHandle();
        for (auto* bytes = static_cast<const char*> (data); size > 0;)
        {
            const auto sent = ::send (handle, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0)
            {
                bytes += sent;
                size -= (size_t) sent;
            }
            else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            {
                pollfd wait { handle, POLLOUT, 0 };
                ::poll (&wait, 1, 100);
            }
            else
                return false;
        }
        return true;
    }

    bool sendMessage (const juce::var& message)
    {
        const auto frame = mirelda::reseau::encoderTrame (mirelda::reseau::versOctets (message));
        return sendBytes (frame.getData(), frame.getSize());
    }

    /** The next message the member sends, or void after `timeoutMs` (message loop running). */
    juce::var receive (int timeoutMs = 20000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (client != nullptr)
        {
            if (decodeBuffered())
            {
                const auto payload = reader.prendreTrame();
                lastText = payload.toString();
                return mirelda::reseau::lireMessage (payload);
            }

            pumpFor (1);
            if (client->waitUntilReady (true, 0) == 1)
            {
                std::uint8_t chunk[4096];
                const int n = client->read (chunk, sizeof (chunk), false);
                if (n <= 0)
                    return {};
                pending.append (chunk, (size_t) n);
            }
            else if (juce::Time::getMillisecondCounter() > end)
                return {};
        }
        return {};
    }

    /** Whether the member has closed its end (message loop running meanwhile). */
    bool memberHungUp (int timeoutMs = 20000)
    {
        return pumpUntil ([this] {
            if (client == nullptr || client->waitUntilReady (true, 0) != 1)
                return client == nullptr;
            std::uint8_t chunk[4096];
            return client->read (chunk, sizeof (chunk), false) <= 0;
        },
                          timeoutMs);
    }

    void closeClient() { client.reset(); }

    juce::String lastText; // the last message's JSON text, as it came
    void close()
    {
        client.reset();
        listener.close();
        listening = false;
    }

private:
    bool decodeBuffered()
    {
        size_t taken = 0;
        const auto result = reader.lire (static_cast<const std::uint8_t*> (pending.getData()), pending.getSize(), taken);
        pending.removeSection (0, taken);
        return result == mirelda::reseau::LecteurTrames::Resultat::trame;
    }

    juce::StreamingSocket listener;
    bool listening = false;
    std::unique_ptr<juce::StreamingSocket> client;
    mirelda::reseau::LecteurTrames reader;
    juce::MemoryBlock pending;
};
