/*
 * Checks the table-driven parts of share handling. recognizeShareService picks the first table
 * entry whose marker appears in a link, and nullptr means a direct address. packageNameFromUrl
 * takes and decodes the last path segment and judges it plausible. ResolveDownloadLink uses a
 * direct address as it stands, and manualDownloadAddress labels the password.
 */
#include "online/ShareServices.h"
#include "online/OnlineState.h"
#include "platform/TextCodec.h"
#include "support/FakeDialogs.h"

#include <gtest/gtest.h>

namespace {

// The question shown when no download address can be found.
const char* const failedAddress = "提取软件下载地址失败，是否进行手动下载？";
// The question shown when the address is found but its file name is implausible.
const char* const failedName = "获取软件文件名失败，是否进行手动下载？";

TEST(ShareServices, LinksAreRecognisedInTableOrder)
{
    struct Row {
        const char* link;
        const char* service; // null: a direct address
    };
    const Row rows[] = {
        {"https://share.weiyun.com/abc", "Weiyun"},
        {"http://pan.baidu.com/s/1abc#k3x9", "Baidu Netdisk"},
        {"http://yunpan.cn/cq7x#5a1b", "360 Yunpan"},
        {"http://www.kuaipan.cn/file/id_1.htm", "Kuaipan"},
        {"http://kuai.xunlei.com/d/ABC", "Xunlei"},
        {"http://vdisk.weibo.com/s/abc", "Weibo Vdisk"},
        {"https://www.kdocs.wps.cn/view/l/abc", "WPS cloud drive"},
        {"https://www.lanzous.com/i1abc", "Lanzou cloud"},
        // Two services named: the earlier one in the table wins, wherever it stands in the link.
        {"http://www.lanzous.com/go?to=pan.baidu.com/s/1", "Baidu Netdisk"},
        {"http://vdisk.weibo.com/s/x?from=weiyun.com", "Weiyun"},
        // The test is case-sensitive.
        {"http://PAN.BAIDU.COM/s/1abc", nullptr},
        {"http://127.0.0.1:8080/langque.rar", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.link);
        // nullptr means no service matched and the link is used as a direct address.
        const ShareService* service = recognizeShareService(row.link);
        if (row.service == nullptr) {
            EXPECT_EQ(service, nullptr);
        } else {
            ASSERT_NE(service, nullptr);
            EXPECT_STREQ(service->name, row.service);
        }
    }
}

TEST(ShareServices, PackageNameRules)
{
    struct Row {
        const char* url;
        std::string name; // GBK
        bool plausible;
    };
    // A name is plausible when the part after its last '.' is at most four characters; with no
    // '.', the whole name counts. "abcd" is 4 and passes, "download" is 8 and fails, and
    // "pkg.tar.xz2000" has "xz2000", 6, and fails. A URL without '/' gives "temp.rar", and an
    // empty last segment counts as plausible.
    const Row rows[] = {
        {"no-slash-at-all", "temp.rar", true},
        {"http://h/dl/langque2.2.rar", "langque2.2.rar", true},
        {"http://h/dl/setup.exe", "setup.exe", true},
        {"http://h/dl/abcd", "abcd", true},          // no ".": the whole name is the extension, four is enough
        {"http://h/dl/download", "download", false}, // longer than four
        {"http://h/dl/pkg.tar.xz2000", "pkg.tar.xz2000", false},
        {"http://h/dl/", "", true},
        // UTF-8 percent-encoded Chinese decodes to its characters.
        {"http://h/dl/%E6%9C%97%E9%9B%80.rar", gbk("朗雀.rar"), true},
        // GBK percent-encoded: not UTF-8, so the decoded bytes are taken as they are.
        {"http://h/dl/%C0%CA%C8%B8.rar", gbk("朗雀.rar"), true},
        {"http://h/dl/a%2Bb.zip", "a+b.zip", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        const PackageNameFromUrl result = packageNameFromUrl(row.url);
        EXPECT_EQ(result.name, row.name);
        EXPECT_EQ(result.plausible, row.plausible);
    }
}

// The captcha callback is left empty because no direct address asks for one.
struct Dispatch {
    OnlineState online;
    FakeDialogs dialogs;
    FakeBrowser browser;
    ResolverContext context{online, {}};
};

TEST(ShareServices, DirectAddressIsUsedAsItIs)
{
    Dispatch d;
    d.online.DownloadLink = "http://127.0.0.1:9/files/%E6%9C%97%E9%9B%80.rar";
    EXPECT_TRUE(ResolveDownloadLink(d.context, d.dialogs, d.browser));
    EXPECT_EQ(d.online.ResolvedUrl, d.online.DownloadLink);
    EXPECT_EQ(d.online.PackageFileName, gbk("朗雀.rar"));
    EXPECT_TRUE(d.dialogs.messages.empty());
}

TEST(ShareServices, ImplausibleNameAsksAndOpensTheLinkOnYes)
{
    Dispatch d;
    // "download" fails the four-character extension rule, so the name question is asked. Every '#'
    // gets the label: "#pw#2" opens as "#密码:pw#密码:2".
    d.online.DownloadLink = "http://127.0.0.1:9/get/download#pw#2";
    d.dialogs.questionAnswers = {true};
    EXPECT_FALSE(ResolveDownloadLink(d.context, d.dialogs, d.browser));
    ASSERT_EQ(d.dialogs.messages.size(), 1u);
    EXPECT_EQ(d.dialogs.messages[0].text, failedName);
    EXPECT_EQ(d.dialogs.messages[0].caption, "");
    EXPECT_EQ(d.dialogs.messages[0].buttons, BoxButtons::YesNo);
    EXPECT_EQ(d.dialogs.messages[0].icon, BoxIcon::Information);
    ASSERT_EQ(d.browser.opened.size(), 1u);
    EXPECT_EQ(d.browser.opened[0], "http://127.0.0.1:9/get/download#密码:pw#密码:2");
}

TEST(ShareServices, ManualDownloadShowsThePasswordLabel)
{
    // With no '#', there is no password and the address is returned unchanged.
    EXPECT_EQ(manualDownloadAddress("http://x/s/1"), "http://x/s/1");
    EXPECT_EQ(manualDownloadAddress("http://x/s/1#ab"), "http://x/s/1#" + gbk("密码:") + "ab");
}

} // namespace
