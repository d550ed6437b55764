/*
 * Serves the product-information endpoint on a TLS loopback server. Each POST to the softinfo path
 * is deciphered and recorded, then answered in the mode set by answer: the configured JSON
 * enciphered with productInfoKey, the same with one character changed, or an empty body. The
 * handler thread and the test thread share json_, mode_ and received_ under one mutex.
 */
#include "ProductInfoStandIn.h"

#include "net/UrlCoding.h"
#include "online/Authcode.h"
#include "online/VersionCheck.h"

ProductInfoStandIn::ProductInfoStandIn()
{
    server_.server().Post("/softapi/index.php/api/Api/softinfo",
                          [this](const httplib::Request& req, httplib::Response& res) {
                              Received r;
                              const std::string body = req.body;
                              // Only a body that starts with "key=" is URL-decoded and deciphered.
                              // Any other body leaves plain empty, but the request is still
                              // recorded.
                              if (body.rfind("key=", 0) == 0)
                                  r.plain = AuthcodeDecode(UrlDecode(body.substr(4)), productInfoKey());
                              r.userAgent = req.get_header_value("User-Agent");
                              r.cookieHeader = req.has_header("Cookie");
                              r.contentType = req.get_header_value("Content-Type");
                              const std::lock_guard lock(mutex_);
                              received_.push_back(r);
                              // Empty mode records the request and sends no content.
                              if (mode_ == Mode::Empty)
                                  return;
                              std::string cipher = AuthcodeEncode(json_, productInfoKey());
                              // The middle character becomes 'R' if it was 'Q' and 'Q' otherwise,
                              // so it always differs. For a 10-character cipher, index 5 changes.
                              if (mode_ == Mode::Tampered)
                                  cipher[cipher.size() / 2] = cipher[cipher.size() / 2] == 'Q' ? 'R' : 'Q';
                              res.set_content(cipher, "text/html; charset=utf-8");
                          });
    // Started only after the route is registered, so no request can reach a server without its
    // handler.
    server_.start();
}

void ProductInfoStandIn::answer(const std::string& json, Mode mode)
{
    const std::lock_guard lock(mutex_);
    json_ = json;
    mode_ = mode;
}

std::vector<ProductInfoStandIn::Received> ProductInfoStandIn::received()
{
    const std::lock_guard lock(mutex_);
    return received_;
}

std::string ProductInfoStandIn::host() const
{
    return "127.0.0.1:" + std::to_string(server_.port());
}

std::string ProductInfoStandIn::endpoint() const
{
    return "https://" + host() + "/softapi/index.php/api/Api/softinfo";
}
