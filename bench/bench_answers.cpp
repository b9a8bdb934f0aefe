// Large answers as the user feels them: the longest stall of the event loop
// (a 1 ms timer's longest gap) from the request to its completion, and the
// peak resident memory above the idle process. Cases: 100,000 and 684,000
// clients (the second some 63 MB) with a completion that only stores the
// list, then the same list given to the client dialog and cleared from it;
// one client with 200,000 keys, which must cost no more than its bytes; and a
// 200 MB chunked answer that the 64 MiB cap must stop.
//
// Each case runs in a process of its own, against a scripted HTTPS endpoint
// in another process, so that neither the server's memory nor an earlier
// case's heap counts.
//
//   bench_answers                      every case, one table
//   bench_answers case clients N       one case
//   bench_answers case keys N
//   bench_answers case chunked BYTES
#include "backend/database_connect.h"
#include "backend/http_post.h"
#include "backend/record_reading.h"
#include "screens/home/bottom_sheet.h"
#include "screens/selection/check_list_view.h"
#include "screens/selection/logic/clientes_list_model.h"
#include "screens/selection/selecciona_cliente.h"
#include "support/scripted_endpoint.h"

#include <httplib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

const char* const kFirst[]
    = {"JOSÉ", "MARÍA", "JUAN", "ANA", "LUIS", "GUADALUPE", "FRANCISCO", "ROSA", "MIGUEL", "PEÑA"};
const char* const kLast[] = {"HERNÁNDEZ", "GARCÍA", "MARTÍNEZ", "LÓPEZ", "GONZÁLEZ", "PÉREZ",   "RODRÍGUEZ", "SÁNCHEZ",
                             "RAMÍREZ",   "CRUZ",   "FLORES",   "GÓMEZ", "MORALES",  "VÁZQUEZ", "REYES",     "JIMÉNEZ"};

// Some 92 bytes a client, as in the answer that froze the window: 684,000 clients, 63 MB.
std::string clientsAnswer(int count)
{
    std::string json = R"({"clientes":[)";
    json.reserve(std::size_t(count) * 96 + 32);
    for (int i = 0; i < count; ++i) {
        if (i)
            json += ',';
        json += R"({"cliente":)" + std::to_string(100000 + i) + R"(,"nombre_cliente":")" + kLast[i % 16] + ' '
            + kLast[(i / 16) % 16] + ' ' + kFirst[(i / 256) % 10] + R"(","nombre_comercial":)"
            + (i % 3 ? std::string(R"("ABARROTES )") + kLast[(i / 7) % 16] + '"' : std::string("null")) + '}';
    }
    return json + "]}";
}

// One client whose object holds count members that no record reads.
std::string wideAnswer(int count)
{
    std::string json = R"({"clientes":[{"cliente":1,"nombre_cliente":"ANCHO")";
    json.reserve(std::size_t(count) * 16 + 64);
    for (int i = 0; i < count; ++i)
        json += R"(,"k)" + std::to_string(i) + R"(":)" + std::to_string(i);
    return json + "}]}";
}

std::string answerFor(const QString& kind, qint64 amount)
{
    if (kind == QLatin1String("clients"))
        return clientsAnswer(int(amount));
    if (kind == QLatin1String("keys"))
        return wideAnswer(int(amount));
    return {};
}

// --- the server process ---

int serve(const QString& kind, qint64 amount)
{
    ScriptedEndpoint endpoint(DEMO_CERT_FILE, DEMO_KEY_FILE);
    const std::string answer = answerFor(kind, amount);
    const std::string small = clientsAnswer(1);
    endpoint.handle(
        QStringLiteral("/phpapi/talvoro.php"), [&](const httplib::Request& request, httplib::Response& response) {
            if (request.body.find(R"("action":"")") != std::string::npos)
                return; // the probe: 200, empty
            const std::string type = "application/json; charset=utf-8";
            if (request.body.find("%calentar%") != std::string::npos)
                return response.set_content(small, type);
            if (!answer.empty())
                return response.set_content(answer, type);
            // Chunked, so no length announces the size before the bytes do; and bytes that do not
            // compress (64 KiB of noise over the compressor's 32 KiB window), so that as many cross the network.
            response.set_chunked_content_provider(type, [amount](std::size_t offset, httplib::DataSink& sink) {
                static const std::string block = [] {
                    std::string noise(64 * 1024, '\0');
                    quint32 state = 12345;
                    for (char& c : noise)
                        c = char((state = state * 1664525u + 1013904223u) >> 24);
                    return noise;
                }();
                if (qint64(offset) >= amount) {
                    sink.done();
                    return true;
                }
                return sink.write(block.data(), std::min<std::size_t>(block.size(), std::size_t(amount) - offset));
            });
        });
    std::printf("%d\n", endpoint.port());
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line); // until the measuring process closes our input
    return 0;
}

// --- the measuring process ---

qint64 statusKiB(const char* field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Restarts the kernel's count of peak resident memory.
void resetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (!file.open(QIODevice::WriteOnly) || file.write("5") != 1)
        qWarning("cannot reset the peak resident memory");
}

// The longest gap between ticks of a 1 ms timer while it runs.
class StallMeter {
public:
    StallMeter()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start()
    {
        longest_ = 0;
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    // Lets the loop run a little more, so that a stall at the very end is seen too.
    double stopMs()
    {
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
        timer_.stop();
        return longest_ / 1e6;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

struct Result {
    QList<clientes> records;
    QString failure;
    double ms = 0;
};

Result getClientes(DatabaseProvider& provider, const QString& valor)
{
    Result result;
    QObject context;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    provider.getClientes(
        QStringLiteral("01"), valor, &context,
        [&](QList<clientes> records) {
            result.records = std::move(records); // the completion only stores the list
            loop.quit();
        },
        [&](const BackendFailure& failure) {
            result.failure = failure.text;
            loop.quit();
        });
    loop.exec();
    result.ms = clock.nsecsElapsed() / 1e6;
    return result;
}

int measure(const QString& kind, qint64 amount)
{
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("serve"), kind, QString::number(amount)});
    if (!server.waitForReadyRead(120000))
        qFatal("the endpoint did not start");
    const QString origin = QStringLiteral("https://localhost:%1").arg(server.readLine().trimmed().toInt());
    DatabaseProvider provider(origin, origin);
    std::freopen("/dev/null", "w", stdout); // the answers are echoed there

    if (const Result warm = getClientes(provider, QStringLiteral("%calentar%")); !warm.failure.isEmpty())
        qFatal("%s", qPrintable(warm.failure));
    const qint64 idleKiB = statusKiB("VmRSS:");
    resetPeak();

    StallMeter meter;
    meter.start();
    Result result = getClientes(provider, QStringLiteral("%a%"));
    const double stall = meter.stopMs();
    const double peakMiB = (statusKiB("VmHWM:") - idleKiB) / 1024.0;
    const std::string answer = answerFor(kind, amount);
    const double answerMiB = (answer.empty() ? double(amount) : double(answer.size())) / 1048576.0;

    const bool capped = answerMiB > HttpPost::kMaxAnswerBytes / 1048576.0;
    QString line
        = QStringLiteral("%1 %2: answer %3 MiB, %4 ms, longest stall %5 ms, peak above idle %6 MiB (%7× the %8)")
              .arg(kind)
              .arg(amount)
              .arg(answerMiB, 0, 'f', 1)
              .arg(result.ms, 0, 'f', 0)
              .arg(stall, 0, 'f', 1)
              .arg(peakMiB, 0, 'f', 1)
              .arg(peakMiB / std::min(answerMiB, HttpPost::kMaxAnswerBytes / 1048576.0), 0, 'f', 2)
              .arg(capped ? QStringLiteral("cap") : QStringLiteral("answer"));
    if (!result.failure.isEmpty())
        line += QStringLiteral("; failed: ") + result.failure;
    else
        line += QStringLiteral("; %1 records").arg(result.records.size());

    if (kind == QLatin1String("keys")) {
        // The reading alone, on this thread, without the network around it.
        QElapsedTimer reading;
        reading.start();
        const auto records = record_reading::fromText<clientes>(answer, "clientes");
        line += QStringLiteral("; read alone in %1 ms").arg(reading.nsecsElapsed() / 1e6, 0, 'f', 1);
        if (!records || records->size() != 1)
            line += QStringLiteral(" (wrong records)");
    }

    if (kind == QLatin1String("clients") && result.failure.isEmpty()) {
        // The same list given to the client dialog, shown in its sheet, then cleared by a new search.
        SharedList<clientes> lista{{clientes{0, QStringLiteral("Todos"), true}}};
        QWidget window;
        window.resize(800, 700);
        window.show();
        auto* dialog = new SeleccionaCliente(provider, QStringLiteral("01"), lista);
        BottomSheet::present(dialog, &window);
        QEventLoop settle;
        QTimer::singleShot(600, &settle, &QEventLoop::quit);
        settle.exec();
        auto* model = static_cast<ClientesListModel*>(dialog->vista()->model());
        meter.start();
        QElapsedTimer appending;
        appending.start();
        model->agrega(std::move(result.records));
        const double append = appending.nsecsElapsed() / 1e6;
        const double fill = meter.stopMs();
        meter.start();
        model->limpiaLista();
        const double clear = meter.stopMs();
        line
            += QStringLiteral("; dialog: filled with the longest stall %1 ms (the model's append %3 ms), cleared %2 ms")
                   .arg(fill, 0, 'f', 1)
                   .arg(clear, 0, 'f', 1)
                   .arg(append, 0, 'f', 1);
    }
    std::fprintf(stderr, "%s\n", qPrintable(line));
    server.closeWriteChannel();
    server.waitForFinished(10000);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "serve") == 0) {
        QCoreApplication app(argc, argv);
        return serve(QString::fromLatin1(argv[2]), QByteArray(argv[3]).toLongLong());
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "case") == 0)
        return measure(QString::fromLatin1(argv[2]), QByteArray(argv[3]).toLongLong());

    const QList<QStringList> cases{{QStringLiteral("clients"), QStringLiteral("100000")},
                                   {QStringLiteral("clients"), QStringLiteral("684000")},
                                   {QStringLiteral("keys"), QStringLiteral("200000")},
                                   {QStringLiteral("chunked"), QString::number(200LL * 1000 * 1000)}};
    for (const QStringList& arguments : cases)
        if (QProcess::execute(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("case")} + arguments)
            != 0)
            return 1;
    return 0;
}
