// The certificate authorities every request trusts: the system's, plus the
// extra one built into the program. Certificates are always verified.
#pragma once

#include <QFuture>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace trusted_authorities {

// Starts loading the TLS library and the authorities on a worker thread, so that the
// first request finds them loaded.
void prepare();

// Finished once the TLS configuration is ready.
const QFuture<QSslConfiguration>& whenReady();

// The TLS configuration trusting them; waits for it when it is not ready yet.
const QSslConfiguration& configuration();

// Replaces the extra authorities (empty: the system's alone).
void setExtra(QList<QSslCertificate> authorities);

} // namespace trusted_authorities
