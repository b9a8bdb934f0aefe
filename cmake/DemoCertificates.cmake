# Generates, at configure time, the throw-away TLS material used by the demo
# server and by the tests: a private CA and a localhost server certificate
# signed by it. Everything lives in the build tree and is never committed.
#
# Sets, in the including scope:
#   TALVORO_DEMO_CA_FILE    CA certificate clients must trust
#   TALVORO_DEMO_CERT_FILE  server certificate
#   TALVORO_DEMO_KEY_FILE   server private key

find_program(TALVORO_OPENSSL_EXECUTABLE openssl
  DOC "openssl command line tool used to create the demo certificates")
if(NOT TALVORO_OPENSSL_EXECUTABLE)
  message(FATAL_ERROR
    "The 'openssl' command line tool was not found; it is needed to create "
    "the demo TLS certificates. Install it (Debian package 'openssl') or set "
    "TALVORO_OPENSSL_EXECUTABLE to its path.")
endif()

function(_talvoro_demo_openssl what)
  execute_process(
    COMMAND "${TALVORO_OPENSSL_EXECUTABLE}" ${ARGN}
    WORKING_DIRECTORY "${_talvoro_cert_dir}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Creating the demo certificates failed at step '${what}' "
      "(${TALVORO_OPENSSL_EXECUTABLE}: ${result}):\n${output}")
  endif()
endfunction()

# True when the files exist, chain to the CA and stay valid for 30 more days.
function(_talvoro_demo_certs_usable out_var)
  set(${out_var} FALSE PARENT_SCOPE)
  foreach(file IN ITEMS ca.pem ca.key server.pem server.key)
    if(NOT EXISTS "${_talvoro_cert_dir}/${file}")
      return()
    endif()
  endforeach()
  execute_process(
    COMMAND "${TALVORO_OPENSSL_EXECUTABLE}" verify -CAfile ca.pem server.pem
    WORKING_DIRECTORY "${_talvoro_cert_dir}"
    RESULT_VARIABLE verify_result OUTPUT_QUIET ERROR_QUIET)
  execute_process(
    COMMAND "${TALVORO_OPENSSL_EXECUTABLE}" x509 -noout -checkend 2592000 -in server.pem
    WORKING_DIRECTORY "${_talvoro_cert_dir}"
    RESULT_VARIABLE checkend_result OUTPUT_QUIET ERROR_QUIET)
  if(verify_result EQUAL 0 AND checkend_result EQUAL 0)
    set(${out_var} TRUE PARENT_SCOPE)
  endif()
endfunction()

function(_talvoro_generate_demo_certificates)
  file(MAKE_DIRECTORY "${_talvoro_cert_dir}")
  # An explicit config keeps the result independent of the system openssl.cnf.
  file(WRITE "${_talvoro_cert_dir}/openssl.cnf" [=[
[ req ]
distinguished_name = req_dn
prompt             = no

[ req_dn ]
CN = unused

[ ca_ext ]
basicConstraints       = critical, CA:true
keyUsage               = critical, keyCertSign, cRLSign
subjectKeyIdentifier   = hash

[ server_ext ]
basicConstraints       = critical, CA:false
keyUsage               = critical, digitalSignature
extendedKeyUsage       = serverAuth
subjectAltName         = DNS:localhost, IP:127.0.0.1, IP:::1
subjectKeyIdentifier   = hash
authorityKeyIdentifier = keyid, issuer
]=])
  file(REMOVE "${_talvoro_cert_dir}/ca.pem" "${_talvoro_cert_dir}/ca.key"
              "${_talvoro_cert_dir}/server.pem" "${_talvoro_cert_dir}/server.key"
              "${_talvoro_cert_dir}/server.csr")

  set(days 3650)
  string(TIMESTAMP serial "%s" UTC)

  _talvoro_demo_openssl("CA key" genpkey -algorithm EC
    -pkeyopt ec_paramgen_curve:P-256 -out ca.key)
  _talvoro_demo_openssl("CA certificate" req -config openssl.cnf -new -x509
    -sha256 -days ${days} -key ca.key -subj "/O=Talvoro/CN=Talvoro Demo CA"
    -extensions ca_ext -set_serial ${serial} -out ca.pem)
  _talvoro_demo_openssl("server key" genpkey -algorithm EC
    -pkeyopt ec_paramgen_curve:P-256 -out server.key)
  _talvoro_demo_openssl("server request" req -config openssl.cnf -new
    -sha256 -key server.key -subj "/O=Talvoro/CN=localhost" -out server.csr)
  math(EXPR server_serial "${serial} + 1")
  _talvoro_demo_openssl("server certificate" x509 -req -in server.csr
    -CA ca.pem -CAkey ca.key -set_serial ${server_serial} -days ${days}
    -sha256 -extfile openssl.cnf -extensions server_ext -out server.pem)
  file(REMOVE "${_talvoro_cert_dir}/server.csr")
  _talvoro_demo_openssl("verification" verify -CAfile ca.pem server.pem)
  message(STATUS "Demo TLS certificates created in ${_talvoro_cert_dir}")
endfunction()

set(_talvoro_cert_dir "${CMAKE_BINARY_DIR}/certs")
_talvoro_demo_certs_usable(_talvoro_certs_ok)
if(NOT _talvoro_certs_ok)
  _talvoro_generate_demo_certificates()
endif()
unset(_talvoro_certs_ok)

set(TALVORO_DEMO_CA_FILE   "${_talvoro_cert_dir}/ca.pem")
set(TALVORO_DEMO_CERT_FILE "${_talvoro_cert_dir}/server.pem")
set(TALVORO_DEMO_KEY_FILE  "${_talvoro_cert_dir}/server.key")
unset(_talvoro_cert_dir)
