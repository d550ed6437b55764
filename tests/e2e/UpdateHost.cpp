// The product-information service (TLS, with a certificate made for the run) and a download host, as a
// program for the end-to-end update script. The service offers version 2.2 as a mandatory update whose
// package, langque.rar, holds a new "langque" that writes MARKER when it runs. Prints the service's
// port, the download host's port and the certificate file on one line, then logs each deciphered
// version request. With a third argument "share" the package is offered behind a Lanzou share link,
// whose page and download host are reached through the connection redirect printed as a fourth field.
#include "support/CloudDriveStandIn.h"
#include "support/LoopbackServer.h"
#include "support/ProductInfoStandIn.h"
#include "support/RarWriter.h"
#include "support/TestCertificates.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

int main(int argc, char** argv)
{
    const bool viaShare = argc == 4 && std::string(argv[3]) == "share";
    if (argc != 3 && !viaShare) {
        std::cerr << "usage: e2e_update_host MARKER LOG [share]\n";
        return 2;
    }
    const std::string package = rar5Archive({
        {"langque2.2/langque", "#!/bin/sh\necho ran > '" + std::string(argv[1]) + "'\n"},
        {"langque2.2/docs/readme.txt", "new version\n"},
    });
    LoopbackServer downloads;
    downloads.server().Get("/files/langque.rar", [&package](const httplib::Request&, httplib::Response& res) {
        res.set_content(package, "application/octet-stream");
    });
    downloads.start();

    std::string downlink = "http://127.0.0.1:" + std::to_string(downloads.port()) + "/files/langque.rar";
    std::string redirect = "-";
    if (viaShare) {
        // The share page as the resolver reads it, and the package behind the address it yields.
        CloudDriveStandIn& drives = CloudDriveStandIn::instance();
        drives.reply("GET", "www.lanzous.com", "/i9ab",
                     "<span>文件名字：</span>langque.rar<br><script>var go = document.getElementById('go');\n"
                     "var pototo = 'https://www.lanzous.com/files';\ngo.href = pototo + '/langque.rar';</script>",
                     {"down_ip=1; path=/"});
        drives.reply("GET", "www.lanzous.com", "/ajax2.php", "{}");
        drives.on("GET", "www.lanzous.com", "/files/langque.rar",
                  [&package](const httplib::Request&, httplib::Response& res) {
                      res.set_content(package, "application/octet-stream");
                  });
        downlink = "https://www.lanzous.com/i9ab";
        redirect = std::getenv("LANGQUE_CONNECT_TO");
    }

    ProductInfoStandIn service;
    service.answer(R"({"version":"2.2","downlink":")" + downlink
                   + R"(","content":"1. 新的版本","sname":"朗雀语音合成工具"})");
    std::ofstream log(argv[2], std::ios::app);
    std::cout << service.host().substr(service.host().find(':') + 1) << ' ' << downloads.port() << ' '
              << testAuthorityFile() << ' ' << redirect << std::endl;

    size_t logged = 0;
    for (;;) {
        const auto received = service.received();
        for (; logged < received.size(); ++logged)
            log << received[logged].plain << '\t' << received[logged].userAgent << std::endl;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
