#include "request_framing.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Leading empty lines skipped before a request line (RFC 9112, 2.2).
constexpr int kMaxEmptyLinesBefore = 4;

std::string lowered(std::string_view s)
{
    std::string result(s);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

std::string_view trimmedWhitespace(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool isToken(std::string_view s)
{
    static constexpr std::string_view kSpecials = "!#$%&'*+-.^_`|~";
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || kSpecials.find(c) != std::string_view::npos;
    });
}

// Comma-separated list items, blanks around them dropped, empty ones skipped.
std::vector<std::string_view> listItems(std::string_view value)
{
    std::vector<std::string_view> items;
    while (true) {
        const auto comma = value.find(',');
        const auto item = trimmedWhitespace(value.substr(0, comma));
        if (!item.empty())
            items.push_back(item);
        if (comma == std::string_view::npos)
            return items;
        value.remove_prefix(comma + 1);
    }
}

// Reads byte by byte up to each line's end, so nothing of a next request is
// taken from the connection.
class LineReader {
public:
    enum class Result { Line, TooLong, Cut };

    explicit LineReader(httplib::Stream &stream) : m_stream(stream) { }

    // A line without its CRLF (a bare LF ends one too). Cut: the stream ended
    // or timed out first.
    Result line(std::string &text, std::size_t maxBytes)
    {
        text.clear();
        for (;;) {
            char c = 0;
            if (m_stream.read(&c, 1) != 1)
                return Result::Cut;
            m_received = true;
            if (c == '\n') {
                if (!text.empty() && text.back() == '\r')
                    text.pop_back();
                return Result::Line;
            }
            if (text.size() > maxBytes) // one more for the CR
                return Result::TooLong;
            text += c;
        }
    }

    bool exactly(std::string &to, std::size_t length)
    {
        const std::size_t end = to.size() + length;
        to.resize(end);
        std::size_t filled = end - length;
        while (filled < end) {
            const ssize_t n = m_stream.read(to.data() + filled, end - filled);
            if (n <= 0)
                return false;
            m_received = true;
            filled += static_cast<std::size_t>(n);
        }
        return true;
    }

    bool received() const { return m_received; }

private:
    httplib::Stream &m_stream;
    bool m_received = false;
};

struct Refusal {
    int status;
    std::string reason;
};

struct Field {
    std::string name;
    std::string key; // the name lowered
    std::string value;
};

} // namespace

FramedRequest readRequest(httplib::Stream &connection, std::size_t maxBodyBytes)
{
    FramedRequest request;
    LineReader in(connection);
    const auto refuse = [&request](int status, std::string reason) {
        request.outcome = FramedRequest::Outcome::Refused;
        request.status = status;
        request.reason = std::move(reason);
        request.message.clear();
        return std::move(request);
    };
    const auto cut = [&] { return in.received() ? refuse(400, "la petición llegó incompleta") : std::move(request); };

    std::string line;
    for (int empty = 0;; ++empty) {
        const auto result = in.line(line, kMaxRequestLineBytes);
        if (result == LineReader::Result::Cut)
            return cut();
        if (result == LineReader::Result::TooLong)
            return refuse(414, "la dirección de la petición es demasiado larga");
        if (!line.empty())
            break;
        if (empty == kMaxEmptyLinesBefore)
            return refuse(400, "la petición no empieza con una línea de petición");
    }
    const std::string requestLine = line;
    {
        const auto firstSpace = line.find(' ');
        const auto lastSpace = line.rfind(' ');
        request.method = line.substr(0, firstSpace);
        if (firstSpace != std::string::npos)
            request.target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
        const std::string version = firstSpace == lastSpace ? std::string() : line.substr(lastSpace + 1);
        if (!isToken(request.method) || request.target.empty() || request.target.find(' ') != std::string::npos
            || (version != "HTTP/1.1" && version != "HTTP/1.0"))
            return refuse(400, "línea de petición mal formada");
        request.closeRequested = version == "HTTP/1.0";
    }

    // The head's fields in their order, each with its name lowered.
    std::vector<Field> fields;
    std::size_t headBytes = line.size();
    const auto readFields = [&](std::vector<Field> &into) -> std::optional<Refusal> {
        for (;;) {
            const auto result = in.line(line, kMaxRequestLineBytes);
            if (result == LineReader::Result::Cut)
                return Refusal{400, "la petición llegó incompleta"};
            headBytes += line.size() + 2;
            if (result == LineReader::Result::TooLong || headBytes > kMaxHeadBytes)
                return Refusal{431, "los encabezados de la petición son demasiado largos"};
            if (line.empty())
                return std::nullopt;
            if (into.size() == kMaxHeaderFields)
                return Refusal{431, "la petición trae demasiados encabezados"};
            const auto colon = line.find(':');
            // No folded lines, and no blank before the colon (RFC 9112, 5.1 and 5.2).
            if (colon == std::string::npos || !isToken(std::string_view(line).substr(0, colon)))
                return Refusal{400, "encabezado mal formado"};
            const auto value = trimmedWhitespace(std::string_view(line).substr(colon + 1));
            if (value.find_first_of(std::string_view("\r\0", 2)) != std::string_view::npos)
                return Refusal{400, "encabezado mal formado"};
            const std::string name = line.substr(0, colon);
            into.push_back({name, lowered(name), std::string(value)});
        }
    };
    if (const auto refusal = readFields(fields))
        return refuse(refusal->status, refusal->reason);

    // Framing: chunked alone, or one Content-Length, or no body.
    std::vector<std::string> codings;
    std::optional<std::string> contentLength;
    bool expectContinue = false;
    for (const auto &[name, key, value] : fields) {
        if (key == "transfer-encoding") {
            for (const auto item : listItems(value))
                codings.push_back(lowered(item));
        } else if (key == "content-length") {
            for (const auto item : listItems(value)) {
                if (contentLength && *contentLength != item)
                    return refuse(400, "la petición trae varios Content-Length distintos");
                contentLength = std::string(item);
            }
            if (!contentLength)
                return refuse(400, "Content-Length vacío");
        } else if (key == "expect") {
            if (lowered(value) != "100-continue")
                return refuse(417, "expectativa no admitida: " + value);
            expectContinue = true;
        } else if (key == "connection") {
            for (const auto item : listItems(value))
                if (lowered(item) == "close")
                    request.closeRequested = true;
                else if (lowered(item) == "keep-alive" && requestLine.ends_with("HTTP/1.0"))
                    request.closeRequested = false;
        }
    }
    const bool chunked = !codings.empty();
    if (chunked && contentLength)
        return refuse(400, "la petición trae Transfer-Encoding y Content-Length a la vez");
    if (chunked && (codings.size() != 1 || codings.front() != "chunked"))
        return refuse(501, "codificación de transferencia no admitida");
    std::size_t length = 0;
    if (contentLength) {
        const char *begin = contentLength->data();
        const char *end = begin + contentLength->size();
        const auto [stop, error] = std::from_chars(begin, end, length);
        if (error == std::errc::result_out_of_range)
            return refuse(413, "la petición excede el tamaño máximo");
        if (error != std::errc() || stop != end || !std::isdigit(static_cast<unsigned char>(*begin)))
            return refuse(400, "Content-Length no es un número");
        if (length > maxBodyBytes)
            return refuse(413, "la petición excede el tamaño máximo");
    }

    if (expectContinue && (chunked || length > 0)) {
        static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        if (connection.write(kContinue.data(), kContinue.size()) != static_cast<ssize_t>(kContinue.size()))
            return cut();
    }

    std::string body;
    if (contentLength) {
        if (!in.exactly(body, length))
            return cut();
    } else if (chunked) {
        for (;;) {
            const auto result = in.line(line, kMaxRequestLineBytes);
            if (result == LineReader::Result::Cut)
                return cut();
            const auto size = trimmedWhitespace(std::string_view(line).substr(0, line.find(';')));
            std::size_t chunk = 0;
            const auto [stop, error] = std::from_chars(size.data(), size.data() + size.size(), chunk, 16);
            if (result == LineReader::Result::TooLong || size.empty() || stop != size.data() + size.size())
                return refuse(400, "tamaño de fragmento mal formado");
            if (error == std::errc::result_out_of_range || chunk > maxBodyBytes - body.size())
                return refuse(413, "la petición excede el tamaño máximo");
            if (chunk == 0)
                break;
            if (!in.exactly(body, chunk))
                return cut();
            if (in.line(line, 0) != LineReader::Result::Line || !line.empty())
                return refuse(400, "fragmento mal terminado");
        }
        // Trailer fields end the message; none of them is used.
        std::vector<Field> trailer;
        headBytes = 0;
        if (const auto refusal = readFields(trailer))
            return refuse(refusal->status, refusal->reason);
    }

    request.outcome = FramedRequest::Outcome::Complete;
    request.message = requestLine + "\r\n";
    for (const auto &[name, key, value] : fields) {
        if (key == "transfer-encoding" || key == "content-length" || key == "range" || key == "if-range"
            || key == "expect")
            continue;
        if (key == "connection")
            continue; // said again below, in the form httplib understands
        request.message += name + ": " + value + "\r\n";
    }
    if (request.closeRequested)
        request.message += "Connection: close\r\n";
    else if (requestLine.ends_with("HTTP/1.0"))
        request.message += "Connection: Keep-Alive\r\n";
    if (chunked || contentLength)
        request.message += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    request.message += "\r\n";
    request.message += body;
    return request;
}
