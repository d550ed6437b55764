/*
 * Makes TLS test certificates with the openssl command line. A store is created on first use: it
 * makes a private directory under /tmp and a self-signed authority. It then signs one host
 * certificate for each distinct list of extra names and caches it in a map, so a repeated request
 * returns the same files. The two free functions only forward to that store, and the directory is
 * removed when the store is destroyed at exit.
 */
#include "TestCertificates.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

namespace {

void run(const std::string& command)
{
    // Output is discarded, so a failing openssl command shows up only as this abort.
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        std::abort(); // nothing TLS can be tested without it
}

// One private directory per process, removed at exit.
class CertificateStore {
public:
    CertificateStore()
    {
        char pattern[] = "/tmp/langque-cert-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            std::abort();
        dir_ = pattern;
        authority_ = dir_ + "/authority.pem";
        run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
            " -subj '/CN=langque test authority'"
            " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign"
            " -keyout "
            + dir_ + "/authority.key -out " + authority_);
    }
    ~CertificateStore() { std::filesystem::remove_all(dir_); }

    const std::string& authority() const { return authority_; }

    const TestCertificate& certificate(const std::vector<std::string>& extraHostNames)
    {
        std::lock_guard lock(mutex_);
        // The key is the exact vector, so order and duplicates count: {"a","b"} and {"b","a"} get
        // two separate certificates.
        const auto found = made_.find(extraHostNames);
        if (found != made_.end())
            return found->second;
        // The file stem comes from the map size; for example, the third distinct request writes
        // host2.pem and host2.key.
        const std::string stem = dir_ + "/host" + std::to_string(made_.size());
        TestCertificate made{stem + ".pem", stem + ".key"};
        std::string names = "IP:127.0.0.1,DNS:localhost";
        for (const std::string& name : extraHostNames)
            names += ",DNS:" + name;
        std::ofstream(stem + ".ext") << "subjectAltName=" << names
                                     << "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
        run("openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=localhost"
            " -keyout "
            + made.keyFile + " -out " + stem + ".csr");
        run("openssl x509 -req -days 2 -in " + stem + ".csr -CA " + authority_ + " -CAkey " + dir_
            + "/authority.key -CAcreateserial -extfile " + stem + ".ext -out " + made.certFile);
        // Returning a reference into std::map is sound, since its nodes stay put when later
        // entries are inserted.
        return made_.emplace(extraHostNames, made).first->second;
    }

private:
    std::string dir_;
    std::string authority_;
    std::mutex mutex_;
    std::map<std::vector<std::string>, TestCertificate> made_;
};

CertificateStore& store()
{
    // A function-local static is built on the first call, with thread-safe initialisation, and
    // destroyed at process exit.
    static CertificateStore instance;
    return instance;
}

} // namespace

const std::string& testAuthorityFile()
{
    return store().authority();
}

const TestCertificate& testCertificate(const std::vector<std::string>& extraHostNames)
{
    return store().certificate(extraHostNames);
}
