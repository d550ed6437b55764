#pragma once

#include <string>

// What the product-information service tells about this program; every field is GBK text, empty until
// the service has answered.
struct ProductInfo {
    std::string version;  // the version the service offers
    std::string downlink; // share link of the package, optionally "#" + password
    std::string content;  // update history
    std::string sname;    // product name, shown in the main window title
    std::string isupdate; // "0": the update is optional; anything else makes it mandatory
    std::string sha256;   // SHA-256 of the package as 64 hex digits, when the maker gives it
};

// The program-wide values of the online services, held by ProgramState.
struct OnlineState {
    int ProductNumber = 0; // set to 10 before the feedback window opens
    ProductInfo productInfo;
    std::string ProductInfoKey; // the key shared with the product-information service
    std::string DownloadLink;   // share link of the package, optionally "#" + password
    std::string UpdateHistory;
    std::string ResolvedUrl;     // direct address of the package; empty when resolving failed
    std::string PackageFileName; // file name of the package in the run directory
    std::string CaptchaImageUrl; // the share service's captcha picture, while one is asked for
    std::string CaptchaCode;     // what the user typed for it
};
