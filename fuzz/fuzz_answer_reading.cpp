// Raw answer bytes as they come off the connection, through what the reading thread runs
// on them: the Content-Encoding undone, the charset decoded, then the records read element
// by element from the text. Input: one byte choosing the action (its value % 5) and the
// Content-Encoding (its value / 5 % 3: none, gzip, deflate), the answer's Content-Type up to a
// newline, then the body as sent. Anything but AnswerError escaping is a fault.
#include "backend/answer_decoding.h"
#include "backend/http_post.h"
#include "backend/record_reading.h"
#include "records/clientesModel.h"
#include "records/datosGraficasModel.h"
#include "records/datosModel.h"
#include "records/sucursalesModel.h"
#include "records/vendedoresModel.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

template <class Record> void readRecords(std::string_view text, const char* key)
{
    record_reading::fromText<Record>(text, key, [] { return false; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static constexpr const char* kEncodings[] = {"", "gzip", "deflate"};
    const unsigned action = data[0] % 5;
    const char* encoding = kEncodings[data[0] / 5 % 3];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t newline = rest.find('\n');
    const std::string_view contentType = rest.substr(0, newline);
    const std::string_view sent = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
    try {
        QByteArray body(sent.data(), qsizetype(sent.size()));
        std::string storage;
        const std::string_view text
            = answer_decoding::answerText(body, QByteArrayView(contentType.data(), qsizetype(contentType.size())),
                                          encoding, HttpPost::kMaxAnswerBytes, storage);
        switch (action) {
        case 0:
            readRecords<sucursales>(text, "sucursales");
            break;
        case 1:
            readRecords<vendedores>(text, "vendedores");
            break;
        case 2:
            readRecords<clientes>(text, "clientes");
            break;
        case 3:
            readRecords<datos>(text, "ventas");
            break;
        case 4:
            readRecords<datosGraficas>(text, "datos_grafica");
            break;
        }
    } catch (const AnswerError&) {
        // A clear failure, as the user would see it.
    }
    return 0;
}
