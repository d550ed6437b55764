/*
 * Drives ResolveBaiduLink against a local HTTP server that answers the netdisk's routes and
 * records each request's target, body, referer and cookies. The resolver's path runs through a
 * first visit that sets the session cookie, the share page with its embedded data, an optional
 * password check, the file service's cookie and then the download call. Captchas are fetched and
 * typed through the context's callback. The fixture wires OnlineState into a ResolverContext whose
 * callback hands out the codes in typed in turn. The last tests build CaptchaWindow on the same
 * state and check how it loads, reloads and accepts the picture's code.
 */
#include "online/CaptchaWindow.h"
#include "online/OnlineState.h"
#include "online/ShareServices.h"

#include "net/CookieJar.h"
#include "net/CookieStore.h"
#include "online/ControlNames.h"
#include "platform/TextCodec.h"
#include "support/CloudDriveStandIn.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr const char* kLink = "http://pan.baidu.com/s/1abc";

// Builds the share page's script with the fields the resolver reads. The file name is JSON-escaped
// Unicode, so the name checks later also cover unescaping.
std::string sharePage(const std::string& bdstoken)
{
    return R"(<script>yunData.setData({"uk":2223,"shareid":1114,"bdstoken":")" + bdstoken
        + R"(","sign":"sg","timestamp":1500000000,"app_id":"250528","file_list":[{"fs_id":7777,"server_filename":"\u6717\u96c0.rar","size":3}]});</script>)";
}

// The netdisk as its page talks to it: a first visit that hands out the session cookie, the share
// page (behind a password when asked), the file service's cookie and the download interface, which
// demands a captcha for the first downloadAnswers.size() - 1 calls.
class BaiduResolverTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The drive server and the process cookie store are both reached through instance() and
        // outlive a single test, so each is reset before every test.
        drives.reset();
        ProcessCookieStore::instance().clear();
        state.DownloadLink = kLink;
    }

    void serve(bool protectedShare, const std::string& bdstoken, std::vector<std::string> downloadAnswers)
    {
        // Shared by the share-page and verify handlers. While it is false the share page answers
        // with a 302 redirect to /share/init; a correct verify POST sets it.
        auto unlocked = std::make_shared<bool>(!protectedShare);
        drives.reply("GET", "pan.baidu.com", "/disk/cmsdata", R"({"recommend":"r1","recommend_time":"t2","x":1})",
                     {"BAIDUID=b1; path=/"});
        drives.on("GET", "pan.baidu.com", "/s/1abc",
                  [unlocked, bdstoken](const httplib::Request&, httplib::Response& r) {
                      if (*unlocked) {
                          r.set_content(sharePage(bdstoken), "text/html; charset=utf-8");
                      } else {
                          r.status = 302;
                          r.set_header("Location", "http://pan.baidu.com/share/init?shareid=1114&uk=2223");
                      }
                  });
        drives.reply("GET", "pan.baidu.com", "/share/init", "<html>请输入提取密码</html>");
        // Only the exact body pwd=pw12&vcode= unlocks the share and sets BDCLND. Any other body,
        // an empty password included, sets the flag false and answers errno -9.
        drives.on("POST", "pan.baidu.com", "/share/verify",
                  [unlocked](const httplib::Request& q, httplib::Response& r) {
                      *unlocked = q.body == "pwd=pw12&vcode=";
                      if (*unlocked)
                          r.headers.emplace("Set-Cookie", "BDCLND=sek%2Fey; path=/");
                      r.set_content(*unlocked ? R"({"errno":0})" : R"({"errno":-9})", "application/json");
                  });
        drives.reply("GET", "pcs.baidu.com", "/rest/2.0/pcs/file", "{}", {"pcsett=p1; path=/"});
        drives.reply("GET", "pan.baidu.com", "/api/getcaptcha",
                     R"({"vcode_str":"vs1","vcode_img":"http:\/\/pan.baidu.com\/genimage?vs1","x":1})");
        auto answers = std::make_shared<std::vector<std::string>>(std::move(downloadAnswers));
        drives.on("POST", "pan.baidu.com", "/api/sharedownload",
                  [answers](const httplib::Request&, httplib::Response& r) {
                      // Takes answers from the front until one is left, and that last one then
                      // repeats for every later call; {kCaptcha, kDone}, for example, gives
                      // captcha, done, done.
                      const std::string answer = answers->size() > 1 ? answers->front() : answers->back();
                      if (answers->size() > 1)
                          answers->erase(answers->begin());
                      r.set_content(answer, "application/json");
                  });
    }

    std::string resolve(const std::string& link)
    {
        std::string fileName;
        const std::string address = ResolveBaiduLink(link, fileName, context);
        // The name is passed through utf8 so that it compares with the UTF-8 literals in the
        // tests.
        name = utf8(fileName);
        return address;
    }

    static constexpr const char* kDone = R"({"errno":0,"dlink":"http:\/\/d.pcs.baidu.com\/file\/p.rar?x=1","y":2})";
    static constexpr const char* kCaptcha = R"({"errno":-20,"y":2})";

    CloudDriveStandIn& drives = CloudDriveStandIn::instance();
    OnlineState state;
    std::vector<std::string> typed; // what the user types in each captcha window, in turn
    int captchasAsked = 0;
    // Each captcha request copies the next entry of typed into state.CaptchaCode. at() throws if
    // more captchas are asked for than codes were given.
    ResolverContext context{state, [this] {
                                state.CaptchaCode = typed.at(static_cast<size_t>(captchasAsked));
                                ++captchasAsked;
                            }};
    std::string name;
};

TEST_F(BaiduResolverTest, AShareWithoutPasswordSendsAnEmptySekeyAndNullForAnEmptyToken)
{
    serve(false, "", {kDone});
    EXPECT_EQ(resolve(kLink), "http://d.pcs.baidu.com/file/p.rar?x=1");
    EXPECT_EQ(name, "朗雀.rar");

    const auto seen = drives.seen();
    ASSERT_GE(seen.size(), 4u);
    // The first visit's target starts with the fixed query and ends in a t= value the test does
    // not pin; rfind at position 0 checks only the prefix.
    EXPECT_EQ(seen[0].target.rfind("/disk/cmsdata?do=manual&ch=pan_focuspic&t=", 0), 0u);
    EXPECT_EQ(seen[0].cookie, "") << "the first visit sends no cookies";
    EXPECT_EQ(seen[1].target, "/s/1abc");
    EXPECT_EQ(seen[1].cookie, "BAIDUID=b1");
    EXPECT_TRUE(drives.seenAt("/share/verify").empty());
    // With no password there is no verify POST, but the file-service cookie call still happens
    // before the download.
    EXPECT_EQ(drives.seenAt("/rest/2.0/pcs/file").at(0).target, "/rest/2.0/pcs/file?method=plantcookie&type=ett");

    const auto download = drives.seenAt("/api/sharedownload").at(0);
    // An empty bdstoken in the page goes out as the literal text null in the query, and the body's
    // extra holds an empty sekey, percent-encoded.
    EXPECT_EQ(download.target,
              "/api/sharedownload?sign=sg&timestamp=1500000000&bdstoken=null&channel=chunlei"
              "&clienttype=0&web=1&app_id=250528");
    EXPECT_EQ(download.body,
              "encrypt=0&extra=%7B%22sekey%22%3A%22%22%7D&product=share&uk=2223&primaryid=1114"
              "&fid_list=%5B7777%5D");
    EXPECT_NE(download.cookie.find("pcsett=p1"), std::string::npos);
    EXPECT_NE(download.cookie.find("BAIDUID=b1"), std::string::npos);

    // The download itself carries the share's cookies.
    const std::string stored = GetSystemCookies("http://pan.baidu.com/");
    EXPECT_NE(stored.find("BAIDUID=b1"), std::string::npos) << stored;
    EXPECT_NE(stored.find("pcsett=p1"), std::string::npos) << stored;
}

TEST_F(BaiduResolverTest, AProtectedShareIsOpenedWithItsPassword)
{
    serve(true, "tok", {kDone});
    EXPECT_EQ(resolve(std::string(kLink) + "#pw12"), "http://d.pcs.baidu.com/file/p.rar?x=1");

    const auto verify = drives.seenAt("/share/verify").at(0);
    // The verify target starts with the shareid and uk taken from the redirect and ends with a t=
    // value. The Referer is the link without its #pw12 part, and the cookie holds recommend and
    // recommend_time from the first visit joined as r1t2.
    EXPECT_EQ(verify.target.rfind("/share/verify?shareid=1114&uk=2223&t=", 0), 0u) << verify.target;
    EXPECT_EQ(verify.body, "pwd=pw12&vcode=");
    EXPECT_EQ(verify.referer, kLink);
    EXPECT_NE(verify.cookie.find("recommendTime=r1t2"), std::string::npos) << verify.cookie;

    const auto download = drives.seenAt("/api/sharedownload").at(0);
    EXPECT_NE(download.target.find("&bdstoken=tok&"), std::string::npos);
    // The sekey comes from the BDCLND cookie that the successful verify answer set.
    EXPECT_NE(download.body.find("extra=%7B%22sekey%22%3A%22sek%2Fey%22%7D"), std::string::npos) << download.body;
}

TEST_F(BaiduResolverTest, AProtectedShareWithoutPasswordEndsAtTheCheck)
{
    serve(true, "tok", {kDone});
    // Without a '#' part the password is empty, so the check answers errno -9 and the resolver
    // stops before any download call.
    EXPECT_EQ(resolve(kLink), "");
    EXPECT_EQ(drives.seenAt("/share/verify").at(0).body, "pwd=&vcode=");
    EXPECT_TRUE(drives.seenAt("/api/sharedownload").empty());
}

TEST_F(BaiduResolverTest, ACaptchaIsAskedForAndItsCodeSent)
{
    serve(false, "tok", {kCaptcha, kDone});
    typed = {"ab cd"};
    EXPECT_EQ(resolve(kLink), "http://d.pcs.baidu.com/file/p.rar?x=1");
    EXPECT_EQ(captchasAsked, 1);
    EXPECT_EQ(state.CaptchaImageUrl, "http://pan.baidu.com/genimage?vs1");
    // The captcha call sends an empty bdstoken even though the page gave tok.
    EXPECT_EQ(drives.seenAt("/api/getcaptcha").at(0).target,
              "/api/getcaptcha?prod=share&bdstoken=&channel=chunlei&clienttype=0&web=1&app_id=250528");
    const auto downloads = drives.seenAt("/api/sharedownload");
    ASSERT_EQ(downloads.size(), 2u);
    // The retry differs from the first download body: the typed code loses its space (ab cd
    // becomes abcd), vcode_str comes from the captcha answer, the field order changes and extra's
    // sekey is '='.
    EXPECT_EQ(downloads[1].body,
              "encrypt=0&product=share&vcode_input=abcd&vcode_str=vs1&uk=2223&primaryid=1114"
              "&fid_list=%5B7777%5D&extra=%7B%22sekey%22%3A%22%3D%22%7D");
}

TEST_F(BaiduResolverTest, ARefusedCaptchaStartsAgainFromTheFirstVisit)
{
    // Trace: the first download call asks for a captcha and bad1 is typed. The retry with bad1 is
    // refused, so the resolver goes back to the first visit. The next call asks again and good is
    // typed, and the fourth call succeeds. That gives two captchas and two first visits.
    serve(false, "tok", {kCaptcha, kCaptcha, kCaptcha, kDone});
    typed = {"bad1", "good"};
    EXPECT_EQ(resolve(kLink), "http://d.pcs.baidu.com/file/p.rar?x=1");
    EXPECT_EQ(captchasAsked, 2);
    int firstVisits = 0;
    for (const auto& request : drives.seenAt("/disk/cmsdata"))
        firstVisits += request.target.find("do=manual") != std::string::npos;
    EXPECT_EQ(firstVisits, 2);
}

TEST_F(BaiduResolverTest, AClosedCaptchaWindowLeavesNoAddress)
{
    serve(false, "tok", {kCaptcha, kDone});
    typed = {""};
    // An empty code, as a closed window leaves it, ends the resolve with no address and no second
    // download call.
    EXPECT_EQ(resolve(kLink), "");
    EXPECT_EQ(drives.seenAt("/api/sharedownload").size(), 1u);
}

TEST_F(BaiduResolverTest, AShareWithoutItsDataMakesNoDownloadCall)
{
    // No session cookie and a page without yunData: the resolver has nothing to build a download
    // call from.
    drives.reply("GET", "pan.baidu.com", "/disk/cmsdata", "{}");
    drives.reply("GET", "pan.baidu.com", "/s/1abc", "<html>啊哦，你来晚了，分享的文件已经被取消了</html>");
    EXPECT_EQ(resolve(kLink), "");
    EXPECT_TRUE(drives.seenAt("/api/sharedownload").empty());
}

// ---- the captcha window

std::string pngOf(int width, int height)
{
    // Encodes a solid-colour image of the given size as PNG bytes, so tests can check the size of
    // the pixmap the window shows.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

TEST_F(BaiduResolverTest, TheCaptchaWindowShowsThePictureAndClosesOnTheFourthCharacter)
{
    int pictures = 0;
    // Counts fetches of the picture, so the test can tell that construction loaded it once and a
    // click loaded it again.
    drives.on("GET", "pan.baidu.com", "/genimage", [&pictures](const httplib::Request&, httplib::Response& r) {
        ++pictures;
        r.set_content(pngOf(100, 30), "image/png");
    });
    state.CaptchaImageUrl = "http://pan.baidu.com/genimage?vs1";
    // Sets an old code first to show that constructing the window clears CaptchaCode.
    state.CaptchaCode = "old";
    CaptchaWindow window(state);
    EXPECT_EQ(window.objectName(), QStringLiteral("验证码窗口"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("验证码"));
    EXPECT_EQ(window.size(), QSize(150, 137));
    auto* picture = window.findChild<QLabel*>(QString::fromUtf8(CaptchaControls::picture));
    auto* box = window.findChild<QLineEdit*>(QString::fromUtf8(CaptchaControls::code));
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(picture->size(), QSize(120, 40));
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(picture->pixmap().size(), QSize(100, 30));
    EXPECT_EQ(state.CaptchaCode, "");

    QTest::mouseClick(picture, Qt::LeftButton);
    EXPECT_EQ(pictures, 2) << "a click brings a new picture";

    window.show();
    // Three characters leave CaptchaCode empty. The fourth closes the dialog as Accepted and
    // stores all four characters.
    QTest::keyClicks(box, "x7k");
    EXPECT_TRUE(window.isVisible()) << "three characters keep the window open";
    EXPECT_EQ(state.CaptchaCode, "");
    QTest::keyClicks(box, "q");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(state.CaptchaCode, "x7kq");
}

TEST_F(BaiduResolverTest, ACaptchaThatIsNoPictureLeavesThePictureEmpty)
{
    // A text body where an image is expected leaves the label's pixmap null.
    drives.reply("GET", "pan.baidu.com", "/genimage", "<html>not an image</html>");
    state.CaptchaImageUrl = "http://pan.baidu.com/genimage?vs1";
    CaptchaWindow window(state);
    EXPECT_TRUE(window.findChild<QLabel*>(QString::fromUtf8(CaptchaControls::picture))->pixmap().isNull());
}

} // namespace
