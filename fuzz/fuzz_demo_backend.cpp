// Raw bytes as one connection's requests to the demo backend: request
// framing, HTTP parsing, routing, the body reader and the protocol over a
// seeded database. Crashes, sanitizer reports and escaping exceptions are
// faults; 4xx answers are not.
#include "demo_database.h"
#include "memory_stream.h"
#include "protocol.h"
#include "request_handling.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

namespace {

struct Backend {
    Backend()
    {
        auto dir = std::filesystem::temp_directory_path() / ("fuzz_demo_backend-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / "demo.sqlite").string();
        seeder = std::make_unique<DemoDatabase>(path);
        reader = std::make_unique<DemoDatabase>(path, DemoDatabase::Mode::ReadOnly);
        handling = std::make_unique<RequestHandling>(protocol, [this]() -> DemoDatabase& { return *reader; });
    }

    std::string path;
    std::unique_ptr<DemoDatabase> seeder;
    std::unique_ptr<DemoDatabase> reader;
    Protocol protocol{std::nullopt};
    std::unique_ptr<RequestHandling> handling;
};

Backend* g_backend = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_backend = new Backend; // lives for the whole run
    std::atexit([] { std::filesystem::remove_all(std::filesystem::path(g_backend->path).parent_path()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MemoryStream stream(std::string_view(reinterpret_cast<const char*>(data), size));
    // Kept-alive requests one after another, as the listener serves them.
    for (int n = 0; n < 4 && !stream.exhausted(); ++n)
        if (!g_backend->handling->serve(stream, n == 3))
            break;
    return 0;
}
