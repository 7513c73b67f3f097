#include "cim/http/HttpOperationChannel.h"

#include "ScriptedHttpPeer.h"
#include "cim/value/CIMException.h"
#include "cim/http/CIMTransportExceptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace cim {
namespace {

using test::ScriptedConnection;
using test::ScriptedHttpPeer;
using Resend = HttpOperationChannel::Resend;

const std::string kOkReply = "HTTP/1.1 200 OK\r\nCIMOperation: MethodResponse\r\nContent-Length: 5\r\n\r\n<ok/>";

// A peer that answers every request on every connection with the same bytes and keeps what
// it received.
class FixedReplyPeer {
public:
    explicit FixedReplyPeer(std::string reply)
        : m_reply(std::move(reply)), m_peer([this](ScriptedConnection& c) { serve(c); })
    {
    }

    std::uint16_t port() const { return m_peer.port(); }

    std::string lastRequest()
    {
        std::lock_guard lock(m_mutex);
        return m_lastRequest;
    }

private:
    void serve(ScriptedConnection& connection)
    {
        for (std::string request = connection.readRequest(); !request.empty(); request = connection.readRequest()) {
            {
                std::lock_guard lock(m_mutex);
                m_lastRequest = request;
            }
            connection.send(m_reply);
        }
    }

    std::string m_reply;
    std::mutex m_mutex; // guards m_lastRequest
    std::string m_lastRequest;
    ScriptedHttpPeer m_peer;
};

TEST(HttpOperationChannel, SendsTheOperationHeadersWithEncodedValuesAndCredentialsUpFront)
{
    FixedReplyPeer peer("HTTP/1.1 200 OK\r\nCIMOperation: MethodResponse\r\nContent-Length: 5\r\n\r\n<ok/>");
    HttpOperationChannel channel;
    channel.connect("127.0.0.1", peer.port(), "admin", "p@ss:word");
    EXPECT_EQ(channel.post("CreateVolume", "root/snia:CIM_X.Name=\"a b\"", "<CIM/>", Resend::Never), "<ok/>");
    const std::string request = peer.lastRequest();
    for (const char* header :
         {"POST /cimom HTTP/1.1\r\n", "Content-Type: application/xml; charset=\"utf-8\"\r\n", "TE: trailers\r\n",
          "CIMOperation: MethodCall\r\n", "CIMMethod: CreateVolume\r\n", "CIMObject: root%2Fsnia:CIM_X.Name=%22a%20b%22\r\n",
          "CIMProtocolVersion: 1.0\r\n", "Authorization: Basic YWRtaW46cEBzczp3b3Jk\r\n", "Content-Length: 6\r\n"}) {
        EXPECT_NE(request.find(header), std::string::npos) << header;
    }
    EXPECT_EQ(request.find("Expect"), std::string::npos);
}

TEST(HttpOperationChannel, NoAuthorizationWithoutAUserName)
{
    FixedReplyPeer peer("HTTP/1.1 200 OK\r\nCIMOperation: MethodResponse\r\nContent-Length: 0\r\n\r\n");
    HttpOperationChannel channel;
    channel.connect("127.0.0.1", peer.port(), "", "");
    channel.post("EnumerateInstances", "root/snia", "<CIM/>", Resend::Never);
    EXPECT_EQ(peer.lastRequest().find("Authorization"), std::string::npos);
}

struct RejectedReplyCase {
    const char* description;
    std::string reply;
    std::string expectedMessage;
};

void PrintTo(const RejectedReplyCase& c, std::ostream* out)
{
    *out << c.description;
}

class HttpOperationChannelRejects : public ::testing::TestWithParam<RejectedReplyCase> {};

TEST_P(HttpOperationChannelRejects, RepliesThatAreNotASuccessfulCIMResponse)
{
    FixedReplyPeer peer(GetParam().reply);
    HttpOperationChannel channel;
    channel.connect("127.0.0.1", peer.port(), "u", "p");
    try {
        channel.post("GetInstance", "root/snia", "<CIM/>", Resend::Never);
        FAIL() << "accepted " << GetParam().description;
    } catch (const std::exception& e) {
        EXPECT_EQ(e.what(), GetParam().expectedMessage);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, HttpOperationChannelRejects,
    ::testing::Values(
        RejectedReplyCase{"401 with the server's own reason phrase",
                          "HTTP/1.1 401 Authorization Required\r\nWWW-Authenticate: Basic realm=\"x\"\r\nContent-Length: 0\r\n\r\n",
                          "HTTP Error (401 Unauthorized)."},
        RejectedReplyCase{"400 with CIMError",
                          "HTTP/1.1 400 Bad Request\r\nCIMError: request-not-valid\r\nContent-Length: 0\r\n\r\n",
                          "HTTP Error (400 Bad Request)."},
        RejectedReplyCase{"no CIMOperation header", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n",
                          "The reply is not a CIM operation response (no \"CIMOperation: MethodResponse\")"},
        RejectedReplyCase{"CIMOperation of a request", "HTTP/1.1 200 OK\r\nCIMOperation: MethodCall\r\nContent-Length: 0\r\n\r\n",
                          "The reply is not a CIM operation response (no \"CIMOperation: MethodResponse\")"},
        RejectedReplyCase{"unreadable CIMStatusCode",
                          "HTTP/1.1 200 OK\r\nCIMOperation: MethodResponse\r\nCIMStatusCode: x1\r\nContent-Length: 0\r\n\r\n",
                          "Unreadable CIMStatusCode \"x1\""}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(HttpOperationChannel, HttpErrorKeepsTheCIMErrorHeader)
{
    FixedReplyPeer peer("HTTP/1.1 400 Bad Request\r\nCIMError: header-mismatch\r\nContent-Length: 0\r\n\r\n");
    HttpOperationChannel channel;
    channel.connect("127.0.0.1", peer.port(), "", "");
    try {
        channel.post("GetInstance", "root/snia", "<CIM/>", Resend::Never);
        FAIL();
    } catch (const CIMHttpErrorException& e) {
        EXPECT_EQ(e.statusCode(), 400u);
        EXPECT_EQ(e.cimError(), "header-mismatch");
    }
}

TEST(HttpOperationChannel, StatusCodeTrailerTurnsAPartialReplyIntoACIMException)
{
    FixedReplyPeer peer("HTTP/1.1 200 OK\r\nCIMOperation: MethodResponse\r\nTransfer-Encoding: chunked\r\n"
                        "Trailer: CIMStatusCode, CIMStatusCodeDescription\r\n\r\n"
                        "9\r\n<CIM><MES\r\n0\r\nCIMStatusCode: 4\r\nCIMStatusCodeDescription: bad%20%E2%82%AC\r\n\r\n");
    HttpOperationChannel channel;
    channel.connect("127.0.0.1", peer.port(), "", "");
    try {
        channel.post("EnumerateInstances", "root/snia", "<CIM/>", Resend::Never);
        FAIL();
    } catch (const CIMException& e) {
        EXPECT_EQ(e.getCode(), CIMStatusCode::InvalidParameter);
        EXPECT_EQ(e.getDescription(), "bad \xE2\x82\xAC");
    }
}

TEST(HttpOperationChannel, ZeroStatusCodeTrailerIsSuccess)
{
    FixedReplyPeer peer("HTTP/1.1 200 OK\r\nCIMOperation: MethodResponse\r\nTransfer-Encoding: chunked\r\n\r\n"
                        "5\r\n<ok/>\r\n0\r\nCIMStatusCode: 0\r\n\r\n");
    HttpOperationChannel channel;
    channel.connect("127.0.0.1", peer.port(), "", "");
    EXPECT_EQ(channel.post("EnumerateInstances", "root/snia", "<CIM/>", Resend::Never), "<ok/>");
}

// The server takes the request and closes the connection without a word, once.
class ClosesOnFirstRequestPeer {
public:
    ClosesOnFirstRequestPeer()
        : m_peer([this](ScriptedConnection& c) {
              for (std::string request = c.readRequest(); !request.empty(); request = c.readRequest()) {
                  if (m_requests++ == 0)
                      return;
                  c.send("HTTP/1.1 200 OK\r\nCIMOperation: MethodResponse\r\nContent-Length: 5\r\n\r\n<ok/>");
              }
          })
    {
    }
    std::uint16_t port() const { return m_peer.port(); }
    int requests() const { return m_requests.load(); }

private:
    std::atomic<int> m_requests{0};
    ScriptedHttpPeer m_peer;
};

TEST(HttpOperationChannel, UnansweredRequestIsResentOnceOnlyWhenAllowed)
{
    {
        ClosesOnFirstRequestPeer peer;
        HttpOperationChannel channel;
        channel.connect("127.0.0.1", peer.port(), "", "");
        EXPECT_EQ(channel.post("GetInstance", "root/snia", "<CIM/>", Resend::OnceIfUnanswered), "<ok/>");
        EXPECT_EQ(peer.requests(), 2);
        EXPECT_EQ(channel.connectionsOpened(), 2u);
    }
    {
        ClosesOnFirstRequestPeer peer;
        HttpOperationChannel channel;
        channel.connect("127.0.0.1", peer.port(), "", "");
        EXPECT_THROW(channel.post("DeleteVolume", "root/snia:X.K=\"1\"", "<CIM/>", Resend::Never), CIMNotConnectedException);
        EXPECT_EQ(peer.requests(), 1);
        EXPECT_EQ(channel.post("DeleteVolume", "root/snia:X.K=\"1\"", "<CIM/>", Resend::Never), "<ok/>")
            << "the next request goes out on a new connection";
    }
}

TEST(HttpOperationChannel, ResendHappensAtMostOnce)
{
    std::atomic<int> requests{0};
    ScriptedHttpPeer peer([&](ScriptedConnection& c) {
        if (!c.readRequest().empty())
            ++requests;
    });
    HttpOperationChannel channel;
    channel.connect("127.0.0.1", peer.port(), "", "");
    EXPECT_THROW(channel.post("GetInstance", "root/snia", "<CIM/>", Resend::OnceIfUnanswered), CIMNotConnectedException);
    peer.waitForFinishedConnections(2);
    EXPECT_EQ(requests.load(), 2);
}

TEST(HttpOperationChannel, SecondConnectIsRefusedAndDisconnectAllowsANewOne)
{
    FixedReplyPeer peer(kOkReply);
    HttpOperationChannel channel;
    channel.connect("127.0.0.1", peer.port(), "", "");
    EXPECT_THROW(channel.connect("127.0.0.1", peer.port(), "", ""), CIMAlreadyConnectedException);
    channel.disconnect();
    EXPECT_FALSE(channel.isConnected());
    EXPECT_THROW(channel.post("GetInstance", "root/snia", "<CIM/>", Resend::Never), CIMNotConnectedException);
    channel.connect("127.0.0.1", peer.port(), "", "");
    EXPECT_TRUE(channel.isConnected());
}

} // namespace
} // namespace cim
