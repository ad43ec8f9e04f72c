// On a machine shared by several accounts (a studio's workstation, a render farm), an instance
// takes requests only from a leader of its own user: another account's is no leader at all.
#include "helpers/membre_fixture.h"

#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr uid_t autreCompte = 65534; // nobody

/** A leader of plain sockets run by another account in a child process: it listens on `port`,
    sends every member that reaches it a request to switch delta on, and when told to stop
    answers how many members reached it. Only async-signal-safe calls run in the child. */
class LeaderOfAnotherAccount
{
public:
    explicit LeaderOfAnotherAccount (int port)
    {
        const auto frame = encoderTrame (versOctets (messageReglerBrut (ids::delta, 1.0)));
        if (::pipe (answer) != 0 || ::pipe (stop) != 0)
            return;

        pid = ::fork();
        if (pid == 0)
            serve (port, frame.getData(), frame.getSize());

        char ready = 0;
        started = pid > 0 && ::read (answer[0], &ready, 1) == 1 && ready == 'r';
    }

    ~LeaderOfAnotherAccount()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
    }

    bool started = false;

    /** Stops it; the number of members that reached it, or -1. */
    int membersReached()
    {
        char n = -1;
        if (::write (stop[1], "x", 1) != 1 || ::read (answer[0], &n, 1) != 1)
            return -1;
        ::waitpid (pid, nullptr, 0);
        pid = -1;
        return n;
    }

private:
    [[noreturn]] void serve (int port, const void* frame, size_t size)
    {
        if (::setgroups (0, nullptr) != 0 || ::setgid (autreCompte) != 0 || ::setuid (autreCompte) != 0)
            ::_exit (1);

        const int listener = ::socket (AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt (listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof (one));
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons ((uint16_t) port);
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        if (::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 || ::listen (listener, 8) != 0)
            ::_exit (1);
        [[maybe_unused]] auto w = ::write (answer[1], "r", 1);

        char reached = 0;
        for (;;)
        {
            pollfd waits[2] = { { listener, POLLIN, 0 }, { stop[0], POLLIN, 0 } };
            ::poll (waits, 2, -1);
            if (waits[1].revents != 0)
                break;
            if (const int member = ::accept (listener, nullptr, nullptr); member >= 0)
            {
                ++reached;
                [[maybe_unused]] auto s = ::send (member, frame, size, MSG_NOSIGNAL); // kept open
            }
        }
        w = ::write (answer[1], &reached, 1);
        ::_exit (0);
    }

    pid_t pid = -1;
    int answer[2] = { -1, -1 }, stop[2] = { -1, -1 };
};
}

TEST (MemberAndOtherAccounts, anotherAccountsLeaderIsPassedByAndOneOfItsOwnFoundBehindIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "running a leader as another account needs root";

    LeaderOfAnotherAccount other (lirePort());
    ASSERT_TRUE (other.started) << "the other account's leader did not start";
    RawLeader own (lirePort() + 1);
    ASSERT_TRUE (own.isListening());

    OrvaneProcessor processor;
    ASSERT_TRUE (own.accept()) << "the member never reached its own account's leader";
    EXPECT_EQ (typeDe (own.receive()), "bonjour");

    EXPECT_EQ (other.membersReached(), 0) << "the member connected to another account's leader";
    EXPECT_EQ (raw (processor, ids::delta), 0.0f) << "another account switched delta on";
}
