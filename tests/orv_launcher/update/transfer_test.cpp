// The release query against the stand-in release service: each way the query can fail,
// and a release read through a redirect.
#include "orv_launcher/app/repository.hpp"
#include "orv_launcher/update/transfer.hpp"
#include "support/net/release_server.hpp"

#include <gtest/gtest.h>

namespace orv_launcher::update {
namespace {

using orv_test::net::ReleaseServer;
using orv_test::net::Reply;

// Runs fetch_latest against a local server whose routes each test sets first, then checks the
// release or the start of the error, and in places which paths were requested. service_of() ties
// the two together: the query goes to "/latest", the web address decides which package and page
// addresses are accepted, and the server's own certificate file lets the connection be verified.
Service service_of(const ReleaseServer& server) {
    return Service{.query = server.base() + "/latest",
                   .web = server.base() + "/orvane",
                   .ca_file = server.ca_file(),
                   .loopback_only = true};
}

Reply ok(std::string body) { return Reply{.status = 200, .headers = {}, .body = std::move(body), .cut_at = std::nullopt}; }

TEST(UpdateTransfer, NoServiceAnswersAtOnce) {
    // An empty query address means that no service is set up, which gives the fixed message.
    auto release = fetch_latest(Service{.query = "", .web = "", .ca_file = std::nullopt, .loopback_only = true});
    ASSERT_FALSE(release.ok());
    EXPECT_EQ(release.error().text, kNoRepository);
}

TEST(UpdateTransfer, ReadsTheLatestRelease) {
    ReleaseServer server(2);
    ASSERT_TRUE(server.ok());
    // Lies below the web address of service_of(), as it has to for the package to be accepted.
    const std::string package = server.base() + "/orvane/releases/download/v0.9.28/orvane-0.9.28-x86_64.appimage";
    server.redirect("/latest", server.base() + "/moved");
    server.route("/moved", ok(R"({"tag_name":"v0.9.28","html_url":")" + server.base() +
                              R"(/orvane/releases/tag/v0.9.28","assets":[{"name":"orvane-0.9.28-x86_64.AppImage",)"
                              R"("browser_download_url":")" + package + R"("}]})"));
    auto release = fetch_latest(service_of(server));
    ASSERT_TRUE(release.ok()) << release.error().text;
    EXPECT_EQ(release->tag, "v0.9.28");
    EXPECT_EQ(release->asset, package);
    EXPECT_EQ(release->page, server.base() + "/orvane/releases/tag/v0.9.28");
    // Both paths, in this order and once each, show that the release came through the redirect.
    EXPECT_EQ(server.requested(), (std::vector<std::string>{"/latest", "/moved"}));
}

struct FailureCase {
    const char* what;
    Reply reply;
    std::string want;  // the message's start
};

// Only a 404 gets a message of its own; other statuses and broken transfers share one beginning.
// The page holding "404" comes with status 200, so it is judged as bad data.
TEST(UpdateTransfer, QueryFailures) {
    const FailureCase cases[] = {
        {"not published", Reply{.status = 404, .headers = {}, .body = "", .cut_at = std::nullopt},
         "No release has been published yet."},
        {"a server fault", Reply{.status = 500, .headers = {}, .body = "", .cut_at = std::nullopt},
         "Could not reach GitHub: The requested URL returned error: 500"},
        {"not JSON", ok("<html>404</html>"), "Bad release data: "},
        {"no tag", ok(R"({"name":"v0.9.28"})"), "The release has no tag."},
        {"cut off", Reply{.status = 200, .headers = {}, .body = R"({"tag_name":"v0.9.28"})", .cut_at = 5},
         "Could not reach GitHub: "},
    };
    for (const FailureCase& c : cases) {
        ReleaseServer server(1);
        ASSERT_TRUE(server.ok());
        server.route("/latest", c.reply);
        auto release = fetch_latest(service_of(server));
        ASSERT_FALSE(release.ok()) << c.what;
        EXPECT_TRUE(release.error().text.starts_with(c.want)) << c.what << ": " << release.error().text;
    }
}

TEST(UpdateTransfer, ARedirectToPlainHttpIsRefused) {
    ReleaseServer server(1);
    ASSERT_TRUE(server.ok());
    // The last colon in the base address stands before the port, so this keeps the same port and
    // changes only the scheme.
    const std::string plain = "http://127.0.0.1:" + server.base().substr(server.base().rfind(':') + 1) + "/latest";
    server.redirect("/latest", plain);
    auto release = fetch_latest(service_of(server));
    ASSERT_FALSE(release.ok());
    EXPECT_TRUE(release.error().text.starts_with("Could not reach GitHub: ")) << release.error().text;
    // The one request is the first "/latest"; the plain address was never asked.
    EXPECT_EQ(server.requested().size(), 1u);
}

TEST(UpdateTransfer, OnlyTheStatusSaysNothingIsPublished) {
    // A failure whose text holds "404" without the service answering 404.
    Service service{.query = "https://mirror404.example/latest", .web = "", .ca_file = std::nullopt,
                    .loopback_only = true};
    // The only "404" here is in the host's name, so code that searched the error text would
    // wrongly report that nothing is published.
    auto release = fetch_latest(service);
    ASSERT_FALSE(release.ok());
    EXPECT_TRUE(release.error().text.starts_with("Could not reach GitHub: ")) << release.error().text;
    // Makes sure the text does hold "404"; without it the check above would prove nothing.
    EXPECT_NE(release.error().text.find("404"), std::string::npos);
}

}  // namespace
}  // namespace orv_launcher::update
