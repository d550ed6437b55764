/*
 * Maps the error numbers a file operation meets to Chinese texts for user messages, converting
 * them from the source's UTF-8 literals to GBK. Numbers without their own text get a generic label
 * followed by the number.
 */
#include "platform/SystemErrorText.h"

#include "platform/TextCodec.h"

#include <cerrno>

namespace {

// The errors a file operation of this program meets.
const char* chineseText(int error)
{
    switch (error) {
    case EPERM:
        return "不允许的操作";
    case ENOENT:
        return "文件或目录不存在";
    case EIO:
        return "读写出错";
    case ENXIO:
        return "设备不存在";
    case EBADF:
        return "文件无法使用";
    case ENOMEM:
        return "内存不足";
    case EACCES:
        return "没有权限";
    case EBUSY:
        return "设备或文件正忙";
    case EEXIST:
        return "文件已存在";
    case EXDEV:
        return "不能跨文件系统移动";
    case ENODEV:
        return "没有这种设备";
    case ENOTDIR:
        return "路径中有一项不是目录";
    case EISDIR:
        return "这是一个目录";
    case EINVAL:
        return "参数无效";
    // Both the system-wide and the per-process open-file limits read the same to the user.
    case ENFILE:
    case EMFILE:
        return "打开的文件太多";
    case ETXTBSY:
        return "文件正在运行，不能写入";
    case EFBIG:
        return "文件太大";
    case ENOSPC:
        return "磁盘空间不足";
    case ESPIPE:
        return "不是普通文件";
    case EROFS:
        return "只读文件系统";
    case EMLINK:
        return "链接太多";
    case EPIPE:
        return "管道已断开";
    case ENAMETOOLONG:
        return "文件名太长";
    case ELOOP:
        return "符号链接层数太多";
    case EOPNOTSUPP:
        return "不支持此操作";
    case EDQUOT:
        return "超出磁盘配额";
    case ESTALE:
        return "网络文件已失效";
    // nullptr tells systemErrorText that this number has no text of its own.
    default:
        return nullptr;
    }
}

} // namespace

std::string systemErrorText(int error)
{
    // The literals are UTF-8 in the source; gbk turns any character GBK lacks into "?".
    if (const char* text = chineseText(error))
        return gbk(text);
    // For example, error 999 yields the generic label followed by "999".
    return gbk("系统错误 ") + std::to_string(error);
}
