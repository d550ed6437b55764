#pragma once

#include <string>
#include <vector>

// Certificates for TLS stand-ins, made with the openssl command line the first time they are
// asked for and removed when the process ends.
struct TestCertificate {
    std::string certFile;
    std::string keyFile;
};

// The certificate of the test authority that signs every test certificate: point
// setTrustedAuthorityFile or SSL_CERT_FILE at it.
const std::string& testAuthorityFile();

// A certificate for 127.0.0.1 and localhost and the extra host names given (e.g. a public name
// that libcurl is told to connect to 127.0.0.1 instead), signed by the test authority. The same
// names give the same files.
const TestCertificate& testCertificate(const std::vector<std::string>& extraHostNames = {});
