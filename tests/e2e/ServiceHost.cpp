// The maker's service stand-in as a program, for the end-to-end scripts: prints its port, then logs
// every request it receives, one line each: method, target, the cookie it carried, the cookie a
// captcha fetch set, and the body.
#include "support/ServiceStandIn.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: e2e_service_host LOG\n";
        return 2;
    }
    ServiceStandIn service;
    ServiceStandIn::Answers answers;
    answers.types = "1:建议;2:问题";
    answers.captcha = bmpImage(60, 20);
    answers.submit = "1";
    service.setAnswers(answers);
    std::ofstream log(argv[1], std::ios::app);
    std::cout << service.port() << std::endl;

    size_t logged = 0;
    int captchas = 0;
    for (;;) {
        const std::vector<ServiceStandIn::Received> received = service.received();
        for (; logged < received.size(); ++logged) {
            const ServiceStandIn::Received& request = received[logged];
            std::string set;
            if (request.target == ServiceStandIn::captchaPath)
                set = "PHPSESSID=s" + std::to_string(++captchas);
            log << request.method << ' ' << request.target << "\tcookie=" << request.cookie << "\tset=" << set
                << "\tbody=" << request.body << std::endl;
        }
        for (const ServiceStandIn::Received& request : service.unexpected())
            log << "UNEXPECTED " << request.method << ' ' << request.target << std::endl;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
