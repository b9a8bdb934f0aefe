// Raw bytes as one connection's requests to the demo backend: HTTP parsing,
// routing, the body reader and the protocol over a seeded database. Crashes,
// sanitizer reports and escaping exceptions are faults; 4xx answers are not.
#include "demo_database.h"
#include "protocol.h"
#include "request_handling.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>

namespace {

// One connection's bytes in memory; what the server writes is dropped.
class MemoryStream final : public httplib::Stream {
public:
    explicit MemoryStream(std::string_view input) : m_input(input) {}

    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char *ptr, size_t size) override
    {
        size = std::min(size, m_input.size());
        std::memcpy(ptr, m_input.data(), size);
        m_input.remove_prefix(size);
        return static_cast<ssize_t>(size);
    }
    ssize_t write(const char *, size_t size) override { return static_cast<ssize_t>(size); }
    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        ip = "127.0.0.1";
        port = 50000;
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        ip = "127.0.0.1";
        port = 8443;
    }
    socket_t socket() const override { return INVALID_SOCKET; }
    bool exhausted() const { return m_input.empty(); }

private:
    std::string_view m_input;
};

struct Backend {
    Backend()
    {
        auto dir = std::filesystem::temp_directory_path() / ("fuzz_demo_backend-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / "demo.sqlite").string();
        seeder = std::make_unique<DemoDatabase>(path);
        reader = std::make_unique<DemoDatabase>(path, DemoDatabase::Mode::ReadOnly);
        handling = std::make_unique<RequestHandling>(protocol, [this]() -> DemoDatabase & { return *reader; });
    }

    std::string path;
    std::unique_ptr<DemoDatabase> seeder;
    std::unique_ptr<DemoDatabase> reader;
    Protocol protocol{std::nullopt};
    std::unique_ptr<RequestHandling> handling;
};

Backend *g_backend = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_backend = new Backend; // lives for the whole run
    std::atexit([] {
        std::filesystem::remove_all(std::filesystem::path(g_backend->path).parent_path());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    MemoryStream stream(std::string_view(reinterpret_cast<const char *>(data), size));
    // Kept-alive requests one after another, as the listener serves them.
    for (int n = 0; n < 4 && !stream.exhausted(); ++n) {
        bool closed = false;
        if (!g_backend->handling->process_request(stream, n == 3, closed, {}) || closed)
            break;
    }
    return 0;
}
