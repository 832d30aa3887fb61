// The look at a display server's socket on real sockets in a scratch folder: one that answers,
// one left behind by a server that is gone, none at all, an abstract one, and TCP ports that
// answer, refuse or never take the connection, the last within the deadline.
#include "platform/emulator/display_check.h"

#include "support/listening_socket.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using platform::DisplaySocket;
using testing_support::ListeningSocket;
using Kind = DisplaySocket::Kind;
using Clock = std::chrono::steady_clock;

TEST(DisplayCheck, AnswersOnlyWhereAServerListens) {
    const testing_support::TempDir dir;
    const auto server = ListeningSocket::atPath(dir.path() / "X5");
    ASSERT_TRUE(server.listening());
    testing_support::leaveDeadSocket(dir.path() / "X6");

    EXPECT_TRUE(platform::socketAnswers({Kind::file, (dir.path() / "X5").string(), 0}));
    EXPECT_FALSE(platform::socketAnswers({Kind::file, (dir.path() / "X6").string(), 0})) << "a server that is gone";
    EXPECT_FALSE(platform::socketAnswers({Kind::file, (dir.path() / "X7").string(), 0})) << "no socket";
    EXPECT_FALSE(platform::socketAnswers({Kind::file, dir.path().string(), 0})) << "a folder";
    EXPECT_FALSE(platform::socketAnswers({Kind::file, std::string(200, 'x'), 0})) << "too long for a socket";
}

// The X server's own abstract socket, as ":N" names it beside the file.
TEST(DisplayCheck, AnswersAtAnAbstractName) {
    const std::string name = "/varnok-test-" + std::to_string(::getpid()) + "/X3";
    const auto server = ListeningSocket::abstract(name);
    ASSERT_TRUE(server.listening());
    EXPECT_TRUE(platform::socketAnswers({Kind::abstract, name, 0}));
    EXPECT_FALSE(platform::socketAnswers({Kind::abstract, name + "0", 0}));
    EXPECT_FALSE(platform::socketAnswers({Kind::file, name, 0})) << "no file of that name";
}

TEST(DisplayCheck, AnswersOnATcpPortByNameOrNumber) {
    auto server = ListeningSocket::onLoopback(26000);
    ASSERT_TRUE(server);
    EXPECT_TRUE(platform::socketAnswers({Kind::tcp, "127.0.0.1", server->port()}));
    EXPECT_TRUE(platform::socketAnswers({Kind::tcp, "localhost", server->port()}));
    const int closedPort = server->port();
    server.reset();
    EXPECT_FALSE(platform::socketAnswers({Kind::tcp, "127.0.0.1", closedPort})) << "refused";
    EXPECT_FALSE(platform::socketAnswers({Kind::tcp, "no-such-host.invalid", 6000}));
}

// A server whose queue is full takes no connection: the look gives up at its deadline.
TEST(DisplayCheck, GivesUpOnAServerThatNeverTakesTheConnection) {
    auto server = ListeningSocket::onLoopback(27000, 0);
    ASSERT_TRUE(server);
    server->fillQueue();
    const auto start = Clock::now();
    EXPECT_FALSE(platform::socketAnswers({Kind::tcp, "127.0.0.1", server->port()}, std::chrono::milliseconds(300)));
    const auto took = Clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(250));
    EXPECT_LT(took, std::chrono::seconds(30));
}

} // namespace
