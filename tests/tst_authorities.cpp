// Whom a POST trusts: the system's authorities, looked up in the system's
// certificate folder, beside the configured extra ones; never a chain that
// reaches neither. The system's folder is stood in for by a private mount
// over it (a mount namespace of this process alone), which needs the right to
// mount; without it the rows that need it are skipped.
#include "backend/http_post.h"
#include "backend/trusted_authorities.h"
#include "support/demo_server.h"
#include "support/screen_fixtures.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sched.h>
#include <sys/mount.h>

namespace {

const char kSystemFolder[] = "/etc/ssl/certs";

QByteArray openssl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    process.waitForFinished(20000);
    return process.exitCode() == 0 ? process.readAllStandardOutput().trimmed() : QByteArray();
}

// A system folder that holds the demo authority alone, under its hash name as
// the system's folder does.
bool makeSystemFolder(const QTemporaryDir& folder)
{
    const QByteArray hash = openssl({QStringLiteral("x509"), QStringLiteral("-hash"), QStringLiteral("-noout"),
                                     QStringLiteral("-in"), QStringLiteral(DEMO_CA_FILE)});
    return !hash.isEmpty()
        && QFile::copy(QStringLiteral(DEMO_CA_FILE), folder.filePath(QString::fromLatin1(hash + ".0")));
}

// An authority nobody uses: trusted as the extra one, it vouches for nothing here.
QList<QSslCertificate> unrelatedAuthority(const QTemporaryDir& folder)
{
    const QString key = folder.filePath(QStringLiteral("unrelated.key"));
    const QString certificate = folder.filePath(QStringLiteral("unrelated.pem"));
    openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
             QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes"),
             QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate, QStringLiteral("-subj"),
             QStringLiteral("/CN=Unrelated CA"), QStringLiteral("-days"), QStringLiteral("2")});
    return QSslCertificate::fromPath(certificate);
}

HttpAnswer post(const QString& origin)
{
    HttpAnswer answer;
    bool done = false;
    QObject context;
    HttpPost::send(&context, QUrl(origin + QStringLiteral("/talvoro.php")), R"({"db_host":"x","action":""})",
                   HttpPost::Limits{std::chrono::seconds(20)}, [&](HttpAnswer reply) {
                       answer = std::move(reply);
                       done = true;
                   });
    if (!QTest::qWaitFor([&] { return done; }, 20000))
        answer.error = QStringLiteral("no answer");
    return answer;
}

} // namespace

class AuthoritiesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(demo_.start(), "the demo backend did not start");
        QVERIFY(scratch_.isValid() && systemFolder_.isValid());
        QVERIFY2(makeSystemFolder(systemFolder_), "the openssl command is needed");
        unrelated_ = unrelatedAuthority(scratch_);
        QCOMPARE(unrelated_.size(), 1);
        // This process alone sees the mounts made below.
        privateMounts_ = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }

    void cleanup()
    {
        if (mounted_)
            umount2(kSystemFolder, MNT_DETACH);
        mounted_ = false;
        trusted_authorities::setExtra(demoAuthority());
    }

    void trust_data()
    {
        QTest::addColumn<bool>("demoIsSystemAuthority");
        QTest::addColumn<QString>("extra"); // "demo", "unrelated" or "none"
        QTest::addColumn<bool>("trusted");

        QTest::newRow("the extra authority") << false << "demo" << true;
        QTest::newRow("a system authority beside an extra one") << true << "unrelated" << true;
        QTest::newRow("a system authority, no extra one") << true << "none" << true;
        QTest::newRow("neither") << false << "unrelated" << false;
        QTest::newRow("neither, no extra one") << false << "none" << false;
    }

    void trust()
    {
        QFETCH(bool, demoIsSystemAuthority);
        QFETCH(QString, extra);
        QFETCH(bool, trusted);

        if (demoIsSystemAuthority) {
            if (!privateMounts_)
                QSKIP("no right to mount a private system certificate folder");
            mounted_ = mount(qPrintable(systemFolder_.path()), kSystemFolder, nullptr, MS_BIND, nullptr) == 0;
            QVERIFY(mounted_);
        }
        trusted_authorities::setExtra(extra == QLatin1String("demo")            ? demoAuthority()
                                          : extra == QLatin1String("unrelated") ? unrelated_
                                                                                : QList<QSslCertificate>{});

        const HttpAnswer answer = post(demo_.origin());
        if (trusted) {
            QVERIFY2(answer.error.isEmpty(), qPrintable(answer.error));
            QCOMPARE(answer.status, 200);
        } else {
            QVERIFY(!answer.error.isEmpty());
            QCOMPARE(answer.status, 0);
        }
    }

private:
    DemoServer demo_;
    QTemporaryDir scratch_;
    QTemporaryDir systemFolder_;
    QList<QSslCertificate> unrelated_;
    bool privateMounts_ = false;
    bool mounted_ = false;
};

QTEST_GUILESS_MAIN(AuthoritiesTest)
#include "tst_authorities.moc"
