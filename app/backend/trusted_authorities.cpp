#include "trusted_authorities.h"

#include "backend/backend_config.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

namespace trusted_authorities {
namespace {

QList<QSslCertificate>& extraAuthorities()
{
    static QList<QSslCertificate> authorities = QSslCertificate::fromData(backend_config::kExtraCaPem, QSsl::Pem);
    return authorities;
}

// The system's bundle file holds each authority once, where Qt's reading of
// the certificate folder meets each one twice (file and hash link).
QList<QSslCertificate> readSystemAuthorities()
{
#ifndef Q_OS_WIN // there they name \etc on the current drive, which any user may create
    for (const char* bundle : {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt"}) {
        QFile file(QString::fromLatin1(bundle));
        if (file.open(QIODevice::ReadOnly))
            if (auto authorities = QSslCertificate::fromData(file.readAll(), QSsl::Pem); !authorities.isEmpty())
                return authorities;
    }
#endif
    return QSslConfiguration::systemCaCertificates();
}

// The system's authorities plus the extra ones. Left alone, Qt has the TLS
// library look the system's authorities up by name in the system's
// certificate folder, only when a chain needs one; it keeps doing so when
// authorities are added from a file, but stops as soon as a list is set or
// added from memory, and then every system authority (some 140, 50 ms of
// parsing and a few MiB) must be read in. So the extra authorities reach the
// configuration through a file of their own, in a private folder.
QSslConfiguration configurationTrusting(const QList<QSslCertificate>& extra)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    if (extra.isEmpty())
        return configuration;
    const QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("authorities.pem")));
    if (folder.isValid() && file.open(QIODevice::WriteOnly)) {
        for (const QSslCertificate& authority : extra)
            file.write(authority.toPem());
        file.close();
        // Every one of them read back, or none is relied on.
        if (configuration.addCaCertificates(file.fileName()) && configuration.caCertificates().size() == extra.size())
            return configuration;
    }
    // No private folder: the whole list, read in.
    configuration.setCaCertificates(readSystemAuthorities() + extra);
    return configuration;
}

// Loading the TLS library and its backend takes some 10 ms: it runs once, on
// a worker thread, so that the window is not kept waiting for it.
const QFuture<QSslConfiguration>& prepared()
{
    static const QFuture<QSslConfiguration> future
        = QtConcurrent::run([] { return configurationTrusting(extraAuthorities()); });
    return future;
}

std::optional<QSslConfiguration>& cachedConfiguration()
{
    static std::optional<QSslConfiguration> configuration;
    return configuration;
}

} // namespace

void prepare()
{
    prepared();
}

const QFuture<QSslConfiguration>& whenReady()
{
    return prepared();
}

const QSslConfiguration& configuration()
{
    auto& configuration = cachedConfiguration();
    if (!configuration)
        configuration = prepared().result();
    return *configuration;
}

void setExtra(QList<QSslCertificate> authorities)
{
    extraAuthorities() = std::move(authorities);
    cachedConfiguration() = configurationTrusting(extraAuthorities());
}

} // namespace trusted_authorities
