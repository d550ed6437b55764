/*
 * Runs each share-link resolver against canned replies that CloudDriveStandIn serves by method,
 * host and path, then checks the address and file name it returns and the requests the drive
 * recorded (target, body, referer, cookie, X-Requested-With). The reply table and the process
 * cookie store are both process-wide, so the fixture clears them before every test. Most tests
 * call a resolver directly through resolve(). The last two go through ResolveDownloadLink and
 * check the question and browser on failure, or the stored address and GBK name on success.
 */
#include "online/OnlineState.h"
#include "online/ShareServices.h"
#include "support/FakeDialogs.h"

#include "net/CookieJar.h"
#include "net/CookieStore.h"
#include "net/HttpRequest.h"
#include "net/UrlCoding.h"
#include "platform/TextCodec.h"
#include "support/CloudDriveStandIn.h"

#include <gtest/gtest.h>

namespace {

// Holds one OnlineState and one ResolverContext per test, so a resolver's writes to the state,
// such as a rewritten DownloadLink, can be read back after the call.
class ShareResolversTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Earlier tests leave replies and recorded requests in the shared drive object; without
        // this, seenAt() counts would include their requests.
        drives.reset();
        // Cookies a resolver stored in an earlier test would otherwise be sent again, and the
        // Lanzou cookie check would see them.
        ProcessCookieStore::instance().clear();
    }

    // Runs a resolver and gives its address; the file name lands in name (UTF-8).
    template <typename Resolver>
    std::string resolve(Resolver resolver, const std::string& link)
    {
        // Seeded with a non-empty value so a test expecting "" proves that the resolver clears the
        // name on failure, not just leaves it alone.
        std::string fileName = "stale";
        const std::string address = resolver(link, fileName, context);
        // The resolver's name is converted with utf8(), so expectations can be written as plain
        // UTF-8 literals.
        name = utf8(fileName);
        return address;
    }

    // A reference to the singleton, not a copy; every test in the process shares it.
    CloudDriveStandIn& drives = CloudDriveStandIn::instance();
    OnlineState state;
    int captchasAsked = 0;
    // The captcha callback only counts its calls, so a test can read captchasAsked to see how
    // often a resolver asked.
    ResolverContext context{state, [this] { ++captchasAsked; }};
    std::string name;
};

// ---- Weiyun

constexpr const char* kWeiyunPage = R"(<script>window.APPID = 30013;
var data = {"file_name":"朗雀2.2.rar","share_key":"sk1","pdir_key":"pd1","file_id":"f1"};</script>)";

// The page supplies APPID and the share fields. The resolver builds the outlink JSON from them,
// posts it, reads the callback-wrapped reply and stores its cookie for the drive's hosts.
TEST_F(ShareResolversTest, WeiyunPostsTheOutlinkRequestAndStoresTheDownloadCookieForTheDrive)
{
    drives.reply("GET", "share.weiyun.com", "/abc", kWeiyunPage);
    // The reply is wrapped in X_POST(...), the callback name the resolver puts in its query
    // string, so the resolver must strip the wrapper before reading the JSON.
    drives.reply(
        "POST", "user.weiyun.com", "/newcgi/outlink.fcg",
        R"(X_POST({"cookie_name": "FTN5K", "cookie_value": "v123", "download_url": "http://dl.weiyun.com/ftn/p.rar"}))");
    drives.reply("GET", "dl.weiyun.com", "/ftn/p.rar", "package");

    EXPECT_EQ(resolve(ResolveWeiyunLink, "http://share.weiyun.com/abc"), "http://dl.weiyun.com/ftn/p.rar");
    EXPECT_EQ(name, "朗雀2.2.rar");

    const auto posts = drives.seenAt("/newcgi/outlink.fcg");
    ASSERT_EQ(posts.size(), 1u);
    // The target must start with the fixed query. The check below then allows exactly nine
    // characters after "_=", the prefix length plus 9.
    EXPECT_EQ(posts[0].target.rfind("/newcgi/outlink.fcg?cmd=12023&g_tk=5381&callback=X_POST&_=", 0), 0u);
    EXPECT_EQ(posts[0].target.size(),
              std::string("/newcgi/outlink.fcg?cmd=12023&g_tk=5381&callback=X_POST&_=").size() + 9);
    EXPECT_EQ(posts[0].referer, "http://user.weiyun.com/cdr_proxy.html");
    const std::string expected =
        R"({"req_header":{"cmd":12023,"appid":30013,"version":2,"major_version":2,"device_info":"{\"browser\":\"chrome\"}"},)"
        R"("req_body":{"ReqMsg_body":{"weiyun.WeiyunSharePartDownloadMsgReq_body":{"share_key":"sk1","pwd":"",)"
        R"("pack_name":"朗雀2.2.rar","pdir_key":"pd1","file_list":[{"file_id":"f1","pdir_key":"pd1"}]}}}})";
    // The body is a single form field: "data=" followed by the percent-encoded JSON, compared
    // after UrlDecode.
    ASSERT_EQ(posts[0].body.rfind("data=", 0), 0u);
    EXPECT_EQ(UrlDecode(posts[0].body.substr(5)), expected);
    // Spaces, quotes and braces all appear in the decoded JSON, so finding none of them in the raw
    // body shows every one was percent-encoded.
    EXPECT_EQ(posts[0].body.find_first_of(" \"{"), std::string::npos) << "encoded as encodeURIComponent does";

    // The download, on another host of the drive, carries the cookie.
    HttpRequest download;
    download.url = "http://dl.weiyun.com/ftn/p.rar";
    EXPECT_EQ(SendHttpRequest(download), "package");
    EXPECT_NE(drives.seenAt("/ftn/p.rar").at(0).cookie.find("FTN5K=v123"), std::string::npos);
}

TEST_F(ShareResolversTest, WeiyunWithoutTheSharesFieldsAsksNothingFurther)
{
    // The page has no share fields, so the resolver must return "" before posting anything.
    drives.reply("GET", "share.weiyun.com", "/gone", "<html>分享已失效</html>");
    EXPECT_EQ(resolve(ResolveWeiyunLink, "http://share.weiyun.com/gone"), "");
    EXPECT_TRUE(drives.seenAt("/newcgi/outlink.fcg").empty());
}

// ---- Kuaipan and Xunlei: the page alone

TEST_F(ShareResolversTest, KuaipanBuildsTheSchedulerAddressFromThePage)
{
    // entryId appears twice in the scheduler address, as fid and inside acc_params, with an empty
    // pickupCode.
    drives.reply("GET", "www.kuaipan.cn", "/file/id_1", R"(var entryId = "778899"; var fname = "朗雀.rar";)");
    EXPECT_EQ(resolve(ResolveKuaipanLink, "http://www.kuaipan.cn/file/id_1"),
              "http://www.kuaipan.cn/cdlsched/getdl?fid=778899&acc_params=entryid:778899,pickupCode:");
    EXPECT_EQ(name, "朗雀.rar");
    // A page without entryId yields "".
    drives.reply("GET", "www.kuaipan.cn", "/file/gone", "not found");
    EXPECT_EQ(resolve(ResolveKuaipanLink, "http://www.kuaipan.cn/file/gone"), "");
}

TEST_F(ShareResolversTest, XunleiReadsTheAddressAndNameFromThePage)
{
    drives.reply("GET", "kuai.xunlei.com", "/d/1", R"(<a file_url="http://dl.xunlei.com/a.rar" file_name="a.rar">)");
    EXPECT_EQ(resolve(ResolveXunleiLink, "http://kuai.xunlei.com/d/1"), "http://dl.xunlei.com/a.rar");
    EXPECT_EQ(name, "a.rar");
    // No reply is registered for /d/none. The result is "", and the name drops from "stale" to "".
    EXPECT_EQ(resolve(ResolveXunleiLink, "http://kuai.xunlei.com/d/none"), "");
    EXPECT_EQ(name, "");
}

// ---- Weibo Vdisk

TEST_F(ShareResolversTest, VdiskTakesTheSecondAddressOfTheDownloadList)
{
    drives.reply("GET", "vdisk.weibo.com", "/s/abc", R"(<script>var SIGN = 'sg1';</script><a data-copyref='cr1'>)");
    drives.reply(
        "GET", "vdisk.weibo.com", "/api/weipan/fileopsStatCount",
        R"({"title":"\u6717\u96c0.rar","download_list":["http:\/\/a.sinaimg.cn\/one","http:\/\/b.sinaimg.cn\/two"],"x":1})");
    const std::string link = "http://vdisk.weibo.com/s/abc";
    // The second entry of download_list is taken, not the first.
    EXPECT_EQ(resolve(ResolveVdiskLink, link), "http://b.sinaimg.cn/two");
    EXPECT_EQ(name, "朗雀.rar");
    const auto stat = drives.seenAt("/api/weipan/fileopsStatCount").at(0);
    EXPECT_EQ(stat.target.rfind("/api/weipan/fileopsStatCount?link=cr1&ops=download&wpSign=sg1&_=", 0), 0u);
    EXPECT_EQ(stat.referer, link);

    // Reset so the one-entry list below replaces the two-entry reply.
    drives.reset();
    drives.reply("GET", "vdisk.weibo.com", "/s/abc", R"(var SIGN = 'sg1'; data-copyref='cr1')");
    drives.reply("GET", "vdisk.weibo.com", "/api/weipan/fileopsStatCount",
                 R"({"title":"a.rar","download_list":["http:\/\/a.sinaimg.cn\/one"],"x":1})");
    EXPECT_EQ(resolve(ResolveVdiskLink, link), "") << "a list with a single address yields nothing";
}

// ---- WPS cloud drive, over TLS

TEST_F(ShareResolversTest, WpsAsksThePublicInfoThenTheDownloadAddress)
{
    drives.reply("GET", "drive.wps.cn", "/api/v3/links/Xy12/public_info", R"({"fname":"朗雀.rar","size":1})");
    drives.reply("GET", "drive.wps.cn", "/api/links/Xy12/download",
                 R"({"url":"https://dl.wps.cn/f?a=1\u0026b=2\u0026c=3"})");
    EXPECT_EQ(resolve(ResolveWpsLink, "https://www.kdocs.wps.cn/view/l/Xy12"), "https://dl.wps.cn/f?a=1&b=2&c=3");
    EXPECT_EQ(name, "朗雀.rar");
    // The download request carries a "_=" parameter straight after the path.
    EXPECT_EQ(drives.seenAt("/api/links/Xy12/download").at(0).target.rfind("/api/links/Xy12/download?_=", 0), 0u);

    // With no /view/l/ id and no reply registered, the result is "".
    EXPECT_EQ(resolve(ResolveWpsLink, "https://drive.wps.cn/nothing"), "");
}

// ---- Lanzou cloud, over TLS

constexpr const char* kLanzouPage = R"(<div><span>文件名字：</span>朗雀2.2.rar<br></div>
<script>
var go = document.getElementById('go');
var pototo = 'https://vip.d0.baidupan.com/file';
var spototo = 'https://decoy.example/file';
//go.href = spototo + '/?decoy';
go.href = pototo + '/?abc123';
</script>)";

TEST_F(ShareResolversTest, LanzouSkipsCommentedLinesAndReportsTheDownloadWithThePagesCookies)
{
    // The fifth argument is the page reply's Set-Cookie value; "codelen=1" is what the report must
    // send back.
    drives.reply("GET", "www.lanzous.com", "/i9ab", kLanzouPage, {"codelen=1; path=/"});
    drives.reply("GET", "www.lanzous.com", "/ajax2.php", "{}");
    // Planted in the process store to show the resolver's requests do not draw on it.
    ProcessCookieStore::instance().setCookie("https://www.lanzous.com/", "stale", "1; path=/");

    const std::string link = "https://www.lanzous.com/i9ab";
    EXPECT_EQ(resolve(ResolveLanzouLink, link), "https://vip.d0.baidupan.com/file/?abc123");
    EXPECT_EQ(name, "朗雀2.2.rar");

    const auto seen = drives.seen();
    // Exactly the page and one report; a second page fetch or a download would change this count.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].cookie, "") << "the page is asked for without cookies";
    const auto& report = seen[1];
    EXPECT_EQ(report.target.rfind("/ajax2.php?action=down_process&file_id=i9ab&cm=", 0), 0u);
    EXPECT_EQ(report.cookie, "codelen=1");
    EXPECT_EQ(report.requestedWith, "XMLHttpRequest");
    EXPECT_EQ(report.referer, link);
    // cm holds two integers joined by '|', for example "523|871", and each must lie in 400..1000.
    const std::string query = report.target.substr(report.target.find("&cm=") + 4);
    const int first = std::stoi(query.substr(0, query.find('|')));
    const int second = std::stoi(query.substr(query.find('|') + 1));
    EXPECT_TRUE(first >= 400 && first <= 1000 && second >= 400 && second <= 1000) << query;
    // t is "0." followed by fifteen digits whose first is not zero, so the fraction always has its
    // full fifteen places.
    const std::string t = query.substr(query.find("&t=0.") + 5);
    EXPECT_EQ(t.size(), 15u);
    EXPECT_NE(t[0], '0');
}

TEST_F(ShareResolversTest, LanzouWithoutTheScriptReportsNothing)
{
    // No script on the page, so there is nothing to report and ajax2.php is never asked.
    drives.reply("GET", "www.lanzous.com", "/gone", "<html>文件取消分享了</html>");
    EXPECT_EQ(resolve(ResolveLanzouLink, "https://www.lanzous.com/gone"), "");
    EXPECT_TRUE(drives.seenAt("/ajax2.php").empty());
}

// ---- 360 Yunpan

void serveYunpanShare(CloudDriveStandIn& drives, bool protectedShare)
{
    // The short link answers 302 to the real page on l12.yunpan.cn. The resolver must follow it
    // and keep the redirect target.
    drives.on("GET", "yunpan.cn", "/cAbc", [](const httplib::Request&, httplib::Response& response) {
        response.status = 302;
        response.set_header("Location", "http://l12.yunpan.cn/lk/cAbc");
    });
    // Shared by the page and verify handlers, so a correct password posted to verifyPassword
    // changes what the next page fetch returns. A protected share starts locked.
    auto unlocked = std::make_shared<bool>(!protectedShare);
    drives.on("GET", "l12.yunpan.cn", "/lk/cAbc", [unlocked](const httplib::Request&, httplib::Response& response) {
        response.set_content(*unlocked ? "surl : 'cAbc', nid : '1234', name : '朗雀.rar', token: 'tk9'"
                                       : "<html>请输入提取码</html>",
                             "text/html; charset=utf-8");
    });
    drives.on("POST", "l12.yunpan.cn", "/share/verifyPassword",
              [unlocked](const httplib::Request& request, httplib::Response& response) {
                  *unlocked = request.body == "shorturl=cAbc&linkpassword=pw12";
                  // Unlocks only for the exact body "shorturl=cAbc&linkpassword=pw12"; any other
                  // body, an empty password included, answers errno 1 and leaves the page locked.
                  response.set_content(*unlocked ? R"({"errno":0})" : R"({"errno":1})", "application/json");
              });
    drives.reply("POST", "l12.yunpan.cn", "/share/downloadfile/",
                 R"({"data":{"downloadurl":"http:\/\/dl.yunpan.cn\/q\/朗雀.rar"}})");
}

TEST_F(ShareResolversTest, YunpanFollowsTheShortLinkChecksTheCodeAndAsksForTheFile)
{
    serveYunpanShare(drives, true);
    // The text after '#' is the password. The expected address is GBK-encoded because the Chinese
    // in downloadurl is returned in GBK.
    EXPECT_EQ(resolve(ResolveYunpanLink, "https://yunpan.cn/cAbc#pw12"), gbk("http://dl.yunpan.cn/q/朗雀.rar"));
    EXPECT_EQ(name, "朗雀.rar");
    // After the redirect, state.DownloadLink holds the real page, so a later manual download opens
    // that page rather than the short link.
    EXPECT_EQ(state.DownloadLink, "http://l12.yunpan.cn/lk/cAbc") << "a manual download opens the real page";
    EXPECT_EQ(drives.seenAt("/cAbc").at(0).method, "GET");
    // surl, nid and token from the unlocked page become the download form's three fields, in that
    // order.
    EXPECT_EQ(drives.seenAt("/share/downloadfile/").at(0).body, "shorturl=cAbc&nid=1234&download_permit_token=tk9");
}

TEST_F(ShareResolversTest, YunpanWithoutThePasswordFailsAtTheCheck)
{
    serveYunpanShare(drives, true);
    // Without a '#' password the check is still posted once, fails, and the download form is never
    // sent.
    EXPECT_EQ(resolve(ResolveYunpanLink, "http://yunpan.cn/cAbc"), "");
    EXPECT_EQ(drives.seenAt("/share/verifyPassword").size(), 1u);
    EXPECT_TRUE(drives.seenAt("/share/downloadfile/").empty());
}

// ---- through the dispatcher

TEST_F(ShareResolversTest, AShareThatIsGoneAsksForTheManualDownloadWithThePasswordShown)
{
    drives.reply("GET", "www.lanzous.com", "/gone", "<html>文件取消分享了</html>");
    state.DownloadLink = "https://www.lanzous.com/gone#k3x9";
    FakeDialogs dialogs;
    FakeBrowser browser;
    // Answers yes to the manual-download question, so the browser is expected to open.
    dialogs.questionAnswers = {true};
    EXPECT_FALSE(ResolveDownloadLink(context, dialogs, browser));
    EXPECT_EQ(state.ResolvedUrl, "");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "提取软件下载地址失败，是否进行手动下载？");
    EXPECT_EQ(dialogs.messages[0].buttons, BoxButtons::YesNo);
    ASSERT_EQ(browser.opened.size(), 1u);
    // The password after '#' is shown with a label: "#k3x9" becomes "#密码:k3x9".
    EXPECT_EQ(browser.opened[0], "https://www.lanzous.com/gone#密码:k3x9");
}

TEST_F(ShareResolversTest, TheServicesFileNameIsKeptByTheDispatcher)
{
    // No Set-Cookie here; only the address and name are checked.
    drives.reply("GET", "www.lanzous.com", "/i9ab", kLanzouPage);
    drives.reply("GET", "www.lanzous.com", "/ajax2.php", "{}");
    state.DownloadLink = "https://www.lanzous.com/i9ab";
    FakeDialogs dialogs;
    FakeBrowser browser;
    EXPECT_TRUE(ResolveDownloadLink(context, dialogs, browser));
    EXPECT_EQ(state.ResolvedUrl, "https://vip.d0.baidupan.com/file/?abc123");
    // The dispatcher stores the name as GBK, unlike resolve(), which converts it to UTF-8.
    EXPECT_EQ(state.PackageFileName, gbk("朗雀2.2.rar"));
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
