#pragma once

// The cloud drives' own hosts, by role. They belong to those services; tests and self-hosters reach
// stand-ins through the connection redirect, so the names stay as the services use them.
namespace ShareHosts {
inline constexpr const char* WeiyunUser = "user.weiyun.com";     // outlink interface, http
inline constexpr const char* WeiyunCookieDomain = ".weiyun.com"; // the download cookie's parent domain
inline constexpr const char* BaiduWeb = "pan.baidu.com";         // http
inline constexpr const char* BaiduFiles = "pcs.baidu.com";       // http
inline constexpr const char* KuaipanScheduler = "www.kuaipan.cn"; // http
inline constexpr const char* Vdisk = "vdisk.weibo.com";           // http
inline constexpr const char* WpsApi = "drive.wps.cn";             // https
inline constexpr const char* Lanzou = "www.lanzous.com";          // https
} // namespace ShareHosts
