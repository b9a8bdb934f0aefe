// Answer decoding, JSON parsing and record conversion for each action. Input:
// one byte choosing the action, the answer's Content-Type up to a newline,
// then the answer's body. Anything but AnswerError escaping is a fault.
#include "backend/answer_decoding.h"
#include "backend/answer_json.h"
#include "backend/record_reading.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const unsigned action = data[0] % 5;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t newline = rest.find('\n');
    const std::string_view contentType = rest.substr(0, newline);
    const std::string_view body = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
    try {
        const std::string text = answer_decoding::decode(
            QByteArrayView(body.data(), qsizetype(body.size())),
            answer_decoding::charsetOf(QByteArrayView(contentType.data(), qsizetype(contentType.size()))));
        const ordered_json json = answer_json::parseJson(text);
        switch (action) {
        case 0:
            record_reading::fromAnswer<sucursales>(json, "sucursales");
            break;
        case 1:
            record_reading::fromAnswer<vendedores>(json, "vendedores");
            break;
        case 2:
            record_reading::fromAnswer<clientes>(json, "clientes");
            break;
        case 3:
            record_reading::fromAnswer<datos>(json, "ventas");
            break;
        case 4:
            record_reading::fromAnswer<datosGraficas>(json, "datos_grafica");
            break;
        }
    } catch (const AnswerError&) {
        // A clear failure, as the user would see it.
    }
    return 0;
}
