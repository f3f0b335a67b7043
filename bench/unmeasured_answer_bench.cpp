// An answer of 200 MB that does not say its length, sent in pieces over loopback to the HTTP client: the
// longest the interface thread went without turning its event loop while it arrived (longest_stall_ms,
// measured by a timer of interval 0). The server sends from memory: only the client is measured.
#include "local_http_server.h"

#include "platform/http/http_client.h"

#include "support/quiet_wait.h"
#include "support/stall_meter.h"

#include <benchmark/benchmark.h>

using namespace tavrik;
using namespace std::chrono_literals;

namespace {

constexpr size_t answerBytes = 200 * 1024 * 1024;
constexpr size_t pieceBytes = 256 * 1024;

void BM_AnswerWithoutALength(benchmark::State& state)
{
    const std::string piece(pieceBytes, 'x');
    test::LocalHttpServer server;
    server.on("GET", "/api/unmeasured", [&](const auto&, httplib::Response& response) {
        response.set_chunked_content_provider("application/octet-stream",
                                              [&, sent = size_t(0)](size_t, httplib::DataSink& sink) mutable {
                                                  if (sent == answerBytes) {
                                                      sink.done();
                                                      return true;
                                                  }
                                                  sent += piece.size();
                                                  return sink.write(piece.data(), piece.size());
                                              });
    });
    server.start();
    http::HttpClient client(
        http::HttpClient::Options{.baseUrl = QUrl(server.origin() + QStringLiteral("/api")),
                                  .timeouts = {.connect = 10s, .receive = 30s}});
    http::HttpRequest request;
    request.path = QStringLiteral("/unmeasured");
    request.maxBodyBytes = qint64(answerBytes);
    bench::StallMeter meter;
    double longestStall = 0;
    for (auto _ : state) {
        meter.start();
        const http::HttpResponse response = bench::wait(client.send(request));
        longestStall = std::max(longestStall, meter.stopMs());
        if (size_t(response.body.size()) != answerBytes) {
            state.SkipWithError("the answer arrived incomplete");
            break;
        }
    }
    state.counters["longest_stall_ms"] = longestStall;
}

} // namespace

BENCHMARK(BM_AnswerWithoutALength)->Unit(benchmark::kMillisecond)->Iterations(3);
