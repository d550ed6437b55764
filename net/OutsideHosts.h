#pragma once

#include <string>

// Every outside host the program talks to, in one place. Read once, at start-up, and handed as a value
// to what talks to them; each can be replaced by the environment variable LANGQUE_HOST_<ROLE>: host,
// optionally ":" port.
struct OutsideHosts {
    std::string webTts;      // LANGQUE_HOST_WEB_TTS: the translation web host that speaks the multi-language texts
    std::string makerSite;   // LANGQUE_HOST_MAKER_SITE: the maker's web site, shown in the status bar
    std::string service;     // LANGQUE_HOST_SERVICE: the maker's service host (feedback), plain http
    std::string productInfo; // LANGQUE_HOST_PRODUCT_INFO: the product-information host, https only

    // Reads the defaults and the overrides.
    static OutsideHosts fromEnvironment();
};

// "http://" + host + "/": the address of a host's home page.
std::string homePageAddress(const std::string& host);
